#pragma once
// The main tabs built by the shell: messages, discover and the me tab with its first page.

#include "shell/navigation/Route.h"

namespace Routes {

struct Messages { static constexpr char name[] = "MessageViewController"; using Args = NoArgs; };
struct Findings { static constexpr char name[] = "FindingsViewController"; using Args = NoArgs; };
struct Personal { static constexpr char name[] = "PersonalViewController"; using Args = NoArgs; };
struct Mine { static constexpr char name[] = "MineViewController"; using Args = NoArgs; };

}  // namespace Routes
