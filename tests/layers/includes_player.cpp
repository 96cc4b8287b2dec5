#include "player/core/con.h"
