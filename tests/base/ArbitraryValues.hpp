// Values drawn, inside a running property, from RapidCheck's arbitrary generator of their type
// (for base's own types, the Arbitrary instances of TextSupport.hpp). They are compiled once,
// in ArbitraryValues.cpp and ArbitraryStructures.cpp: a test that calls them instantiates nothing
// of RapidCheck's generation and shrinking for these types, and the counterexample still shows each
// value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "qxbase/Either.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/These.hpp"
#include "qxbase/Types.hpp"

namespace basedraw {

// Strings and vectors of scalars.
std::string anyString();
std::vector<std::string> anyStrings();
std::vector<int> anyInts();
std::vector<std::int16_t> anyInt16s();
std::vector<std::int32_t> anyInt32s();
std::vector<std::uint32_t> anyUInt32s();
std::vector<std::uint8_t> anyBytes();
std::vector<std::size_t> anySizes();

// Vectors of small records.
std::vector<std::tuple<std::int64_t, bool, std::string>> anyKeyFlagTexts();
std::vector<std::pair<std::size_t, std::uint8_t>> anyByteEdits();

// The standard structures, nested.
std::optional<int> anyOptionalInt();
std::pair<int, std::string> anyIntAndString();
std::tuple<int, bool, std::optional<std::int8_t>> anyIntBoolOptional();
std::vector<std::optional<int>> anyOptionalInts();
std::optional<std::optional<int>> anyOptionalOptionalInt();
std::vector<std::vector<std::int16_t>> anyInt16Rows();

// base's own structures.
base::Unit anyUnit();
base::List<int> anyListOfInt();
base::NonEmpty<int> anyNonEmptyOfInt();
base::These<base::NonEmpty<std::int8_t>, std::pair<bool, base::Unit>> anyTheseNested();
base::Either<int, std::string> anyEitherIntString();
base::These<int, bool> anyTheseIntBool();
base::Either<std::vector<int>, std::optional<int>> anyEitherNested();

}  // namespace basedraw
