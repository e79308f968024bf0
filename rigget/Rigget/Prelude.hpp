// Rigget.Prelude: the strict list and its operations under one namespace, for code that
// brings them in together (using namespace Rigget::Prelude). It holds no code of its own.
#pragma once

#include "Rigget.hpp"

namespace Rigget::Prelude {
using Rigget::apReversed;
using Rigget::apZipping;
using Rigget::apZippingReversed;
using Rigget::break_;
using Rigget::breakReversed;
using Rigget::catMaybesReversed;
using Rigget::Cons;
using Rigget::drop;
using Rigget::dropWhile;
using Rigget::dropWhileFromEnding;
using Rigget::explodeReversed;
using Rigget::filter;
using Rigget::filterReversed;
using Rigget::fromList;
using Rigget::fromListN;
using Rigget::fromListReversed;
using Rigget::head;
using Rigget::init;
using Rigget::initReversed;
using Rigget::joinReversed;
using Rigget::last;
using Rigget::List;
using Rigget::mapMaybeReversed;
using Rigget::mapReversed;
using Rigget::match;
using Rigget::max;
using Rigget::min;
using Rigget::mplus;
using Rigget::mzero;
using Rigget::Nil;
using Rigget::prependReversed;
using Rigget::reverse;
using Rigget::span;
using Rigget::spanFromEnding;
using Rigget::spanReversed;
using Rigget::tail;
using Rigget::take;
using Rigget::takeReversed;
using Rigget::takeWhile;
using Rigget::takeWhileFromEnding;
using Rigget::takeWhileReversed;
using Rigget::toList;
using Rigget::toListReversed;
using Rigget::uncons;
}  // namespace Rigget::Prelude
