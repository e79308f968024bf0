// Module Control.Comonad: the Comonad and ComonadApply interfaces, the tables of the
// platform's containers, the combinators and the co-Kleisli arrows.
#pragma once

#include "Control/Comonad/Cokleisli.hpp"
#include "Control/Comonad/Combinators.hpp"
#include "Control/Comonad/Instances.hpp"
#include "Control/Comonad/Interface.hpp"
