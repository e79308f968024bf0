// Byte serialisation of a decimal number.
#include "Data/Scientific/Binary.hpp"

#include "qxbase/Integer.hpp"

void base::Binary<Data::Scientific::Scientific>::put(base::Put& p,
                                                     const Data::Scientific::Scientific& x) {
  // The two fields carry no labels, so get must read them in this order.
  base::Binary<base::Integer>::put(p, x.coefficient());
  base::Binary<base::Integer>::put(p, base::Integer(x.base10Exponent()));
}

Data::Scientific::Scientific base::Binary<Data::Scientific::Scientific>::get(base::Get& g) {
  // Read in its own statement: as constructor arguments, the two reads would have no guaranteed
  // order.
  base::Integer c = base::Binary<base::Integer>::get(g);
  const base::Integer e = base::Binary<base::Integer>::get(g);
  return Data::Scientific::Scientific(std::move(c), e.toWrapped<std::int64_t>());
}
