// The shape failures of the 3x3 matrix operations.
#include "Data/Colour/Matrix.hpp"

#include "qxbase/Error.hpp"

namespace Data::Colour::Matrix::detail {

void determinantShape() { base::raise("Data/Colour/Matrix:(35,1)-(36,41)|function determinant"); }
void inverseShape() { base::raise("Data/Colour/Matrix:(29,1)-(34,21)|function inverse"); }

}  // namespace Data::Colour::Matrix::detail
