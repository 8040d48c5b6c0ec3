#pragma once
#include "canvas/bitmap.h"
