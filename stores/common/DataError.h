#pragma once
// A failure of the data stores or of the run. Its what() is the text the user
// is shown (in the general error box or on the console), never a secret.

#include <stdexcept>
#include <string>

namespace eleve {

class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace eleve
