// Module Control.Comonad.Store.Class: the store capability ComonadStore (Store/Class/Interface.hpp)
// and its implementations for the transformers (Store/Class/Transformers.hpp): StoreT's own
// operations, and those of the inner store passed through EnvT and TracedT.
#pragma once

#include "Control/Comonad/Store/Class/Interface.hpp"
#include "Control/Comonad/Store/Class/Transformers.hpp"
