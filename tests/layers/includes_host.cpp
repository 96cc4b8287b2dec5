#include "host/terminal/terminal_host.h"
