#include "ui/yes_no.h"

namespace qn {

char ReadYesNo(Console& con, bool enterMeansNo) {
  for (;;) {
    const uint8_t key = con.ReadKey();
    if (key == 0) {
      con.ReadKey();  // the scan code of a cursor or function key: not an answer
      continue;
    }
    if (key == 'y' || key == 'Y') return 'Y';
    if (key == 'n' || key == 'N') return 'N';
    if (enterMeansNo && key == keys::Enter.code) return 'N';
  }
}

}  // namespace qn
