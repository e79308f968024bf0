// Fixed points of layer kinds: Fix with its folds, unfoldings, refolds and conversions, and
// the least and greatest fixed points Mu and Nu.
#pragma once

#include "Tarnel/Fix.hpp"
#include "Tarnel/MuNu.hpp"
#include "Tarnel/Recursion.hpp"
