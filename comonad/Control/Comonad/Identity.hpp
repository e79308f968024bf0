// Module Control.Comonad.Identity: the identity comonad for users, with no code of its own. It
// re-exports Control.Comonad and the identity wrapper base::Identity (runIdentity is its
// member), whose Comonad and ComonadApply tables are in Control/Comonad/Instances.hpp.
#pragma once

#include "Control/Comonad.hpp"
#include "qxbase/Identity.hpp"

namespace Control::Comonad::Identity {
using namespace ::Control::Comonad;  // module Control.Comonad
using ::base::Identity;
}  // namespace Control::Comonad::Identity
