// Module Control.Comonad.Trans.Identity: the identity transformer for users, with no code of
// its own. It re-exports base::IdentityT (runIdentityT is its member); its Comonad and
// ComonadApply tables are in Control/Comonad/Instances.hpp, its ComonadTrans and ComonadHoist
// tables in Control/Comonad/Trans/Class.hpp and Control/Comonad/Hoist/Class.hpp.
#pragma once

#include "Control/Comonad/Hoist/Class.hpp"
#include "Control/Comonad/Instances.hpp"
#include "Control/Comonad/Trans/Class.hpp"
#include "qxbase/IdentityT.hpp"

namespace Control::Comonad::Trans::Identity {
using ::base::IdentityT;
}  // namespace Control::Comonad::Trans::Identity
