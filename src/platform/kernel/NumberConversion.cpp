#include "platform/kernel/NumberConversion.h"
