// Module Control.Comonad: the Comonad and ComonadApply interfaces and the tables of the
// platform's containers.
#pragma once

#include "Control/Comonad/Instances.hpp"
#include "Control/Comonad/Interface.hpp"
