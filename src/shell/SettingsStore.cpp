#include "shell/SettingsStore.h"
