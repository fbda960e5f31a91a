#include "platform/kernel/SingleInstance.h"
