// Format descriptions that work both ways: one value describes how a value is written as
// text and how such text is read back, built from literals, numbers with sign and padding
// options, tables of cases, sequencing and alternatives.
#pragma once

#include "Data/Format/Core.hpp"
#include "Data/Format/Number.hpp"
