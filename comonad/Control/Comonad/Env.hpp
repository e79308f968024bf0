// Module Control.Comonad.Env: the environment comonad for users, with no code of its own. It
// re-exports Control.Comonad, the environment capability (ComonadEnv, ask, asks), the
// transformer capability (ComonadTrans, lower) and the environment transformer (EnvT, env,
// runEnv, runEnvT, lowerEnvT, local).
#pragma once

#include "Control/Comonad.hpp"
#include "Control/Comonad/Env/Class.hpp"
#include "Control/Comonad/Trans/Class.hpp"
#include "Control/Comonad/Trans/Env.hpp"

namespace Control::Comonad::Env {
using namespace ::Control::Comonad;  // module Control.Comonad
using ::Control::Comonad::Env::Class::ask;
using ::Control::Comonad::Env::Class::asks;
using ::Control::Comonad::Env::Class::ComonadEnv;
using ::Control::Comonad::Env::Class::ComonadEnvType;
using ::Control::Comonad::Trans::Class::ComonadTrans;
using ::Control::Comonad::Trans::Class::lower;
using ::Control::Comonad::Trans::Env::env;
using ::Control::Comonad::Trans::Env::EnvT;
using ::Control::Comonad::Trans::Env::local;
using ::Control::Comonad::Trans::Env::lowerEnvT;
using ::Control::Comonad::Trans::Env::runEnv;
using ::Control::Comonad::Trans::Env::runEnvT;
}  // namespace Control::Comonad::Env
