// Energy systems: set-up, energy budget, delivered energy and power demand.
#pragma once

#include "systemer/budsjett.hpp"
#include "systemer/effekt.hpp"
#include "systemer/oppsett.hpp"
