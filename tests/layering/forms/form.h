#pragma once
#include "core/ground.h"
#include "canvas/assets/picture.h"
