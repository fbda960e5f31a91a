#include "platform/kernel/Files.h"
