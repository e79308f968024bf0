// Module Control.Comonad.Traced: the traced comonad for users, with no code of its own. It
// re-exports Control.Comonad, the traced capability (ComonadTraced, trace, traces), the
// transformer capability (ComonadTrans, lower) and the traced transformer (TracedT, traced,
// runTraced, runTracedT, listen, listens, censor).
#pragma once

#include "Control/Comonad.hpp"
#include "Control/Comonad/Trans/Class.hpp"
#include "Control/Comonad/Trans/Traced.hpp"
#include "Control/Comonad/Traced/Class.hpp"

namespace Control::Comonad::Traced {
using namespace ::Control::Comonad;  // module Control.Comonad
using ::Control::Comonad::Traced::Class::ComonadTraced;
using ::Control::Comonad::Traced::Class::ComonadTracedType;
using ::Control::Comonad::Traced::Class::trace;
using ::Control::Comonad::Traced::Class::traces;
using ::Control::Comonad::Trans::Class::ComonadTrans;
using ::Control::Comonad::Trans::Class::lower;
using ::Control::Comonad::Trans::Traced::censor;
using ::Control::Comonad::Trans::Traced::listen;
using ::Control::Comonad::Trans::Traced::listens;
using ::Control::Comonad::Trans::Traced::runTraced;
using ::Control::Comonad::Trans::Traced::runTracedT;
using ::Control::Comonad::Trans::Traced::traced;
using ::Control::Comonad::Trans::Traced::TracedT;
}  // namespace Control::Comonad::Traced
