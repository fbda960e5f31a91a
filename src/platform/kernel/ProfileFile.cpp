#include "platform/kernel/ProfileFile.h"
