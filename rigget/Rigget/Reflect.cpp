/*
 * Supplies the runtime descriptions behind the list's reflection.
 */
#include "Rigget/Value.hpp"

#include "qxbase/NoDestroy.hpp"

namespace Rigget {

const base::DataType& listDataType() {
  // Cons stays first because toConstr asks for index 1, Nil for 2.
  static const base::NoDestroy<base::DataType> dt(
      base::DataType::algebraic("Rigget.List", {{"Cons"}, {"Nil"}}));
  return *dt;
}

base::TyCon listTyCon() { return base::TyCon{"rigget", "Rigget", "List"}; }

}  // namespace Rigget
