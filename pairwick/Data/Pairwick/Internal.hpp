// Data.Pairwick.Internal: the alignment interfaces (Pairwick, Align, Unalign, Zip, Repeat,
// Unzip and the indexed PairwickWithIndex, ZipWithIndex, RepeatWithIndex), their defaults and
// free functions, and their tables for the optional, one-value, proxy and function kinds, the
// lists, non-empty lists, zip lists, sequences and trees, the ordered and integer-keyed maps,
// products and compositions of kinds that have them, hash maps, and boxed vectors with their
// streams and bundles, and streams over a sequencing context.
#pragma once

#include "Data/Pairwick/Internal/Classes.hpp"
#include "Data/Pairwick/Internal/Compose.hpp"
#include "Data/Pairwick/Internal/HashMap.hpp"
#include "Data/Pairwick/Internal/List.hpp"
#include "Data/Pairwick/Internal/Map.hpp"
#include "Data/Pairwick/Internal/Seq.hpp"
#include "Data/Pairwick/Internal/Stream.hpp"
#include "Data/Pairwick/Internal/Unit.hpp"
#include "Data/Pairwick/Internal/Vector.hpp"
