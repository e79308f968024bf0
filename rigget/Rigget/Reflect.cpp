#include "Rigget/Value.hpp"

namespace Rigget {

const base::DataType& listDataType() {
  static const base::DataType dt = base::DataType::algebraic("Rigget.List", {{"Cons"}, {"Nil"}});
  return dt;
}

base::TyCon listTyCon() { return base::TyCon{"rigget", "Rigget", "List"}; }

}  // namespace Rigget
