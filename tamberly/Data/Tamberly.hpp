// Data.Tamberly: one vocabulary for reading, writing and updating a mutable place, whatever
// storage lies behind it (a reference cell, a transactional variable, raw memory, or a pair
// of get and set actions). The interfaces HasGetter, HasSetter and HasUpdate with get,
// assign, modify, modifyStrict and assignStrict; the variable types Tamberly,
// SettableTamberly and GettableTamberly; and the implementations for base's IO, STM, IORef,
// TVar, Ptr and ForeignPtr.
#pragma once

#include "Data/Tamberly/Classes.hpp"
#include "Data/Tamberly/Instances.hpp"
#include "Data/Tamberly/Types.hpp"
