// Module Control.Comonad.Store: the store comonad for users, with no code of its own. It
// re-exports Control.Comonad, the store capability (ComonadStore, pos, peek, peeks, seek,
// seeks, experiment), the transformer capability (ComonadTrans, lower, lowerPos, lowerPeek)
// and the store transformer (StoreT, store, runStore, runStoreT).
#pragma once

#include "Control/Comonad.hpp"
#include "Control/Comonad/Store/Class.hpp"
#include "Control/Comonad/Trans/Class.hpp"
#include "Control/Comonad/Trans/Store.hpp"

namespace Control::Comonad::Store {
using namespace ::Control::Comonad;  // module Control.Comonad
using ::Control::Comonad::Store::Class::ComonadStore;
using ::Control::Comonad::Store::Class::ComonadStoreType;
using ::Control::Comonad::Store::Class::experiment;
using ::Control::Comonad::Store::Class::peek;
using ::Control::Comonad::Store::Class::peeks;
using ::Control::Comonad::Store::Class::pos;
using ::Control::Comonad::Store::Class::seek;
using ::Control::Comonad::Store::Class::seeks;
using ::Control::Comonad::Trans::Class::ComonadTrans;
using ::Control::Comonad::Trans::Class::lower;
using ::Control::Comonad::Trans::Class::lowerPeek;
using ::Control::Comonad::Trans::Class::lowerPos;
using ::Control::Comonad::Trans::Store::runStore;
using ::Control::Comonad::Trans::Store::runStoreT;
using ::Control::Comonad::Trans::Store::store;
using ::Control::Comonad::Trans::Store::StoreT;
}  // namespace Control::Comonad::Store
