#include "platform/kernel/CommandLine.h"
