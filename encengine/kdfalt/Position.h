// Where a segment is being filled: pass, lane and slice, and the index inside the segment,
// which advances as the segment fills.
#pragma once

namespace encengine::argon2 {

struct Position {
    int pass = 0;
    int lane = 0;
    int slice = 0;
    int index = 0;
};

}  // namespace encengine::argon2
