#include "QolnLib/core/vObject.h"
