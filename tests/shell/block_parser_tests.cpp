#include <gtest/gtest.h>

#include "language_support.h"
