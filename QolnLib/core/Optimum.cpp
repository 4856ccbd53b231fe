#include "QolnLib/core/Optimum.h"
