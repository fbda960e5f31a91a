#include "platform/kernel/UserFolder.h"
