#include "shell/dispatch.h"

#include "files/menu_commands.h"
#include "files/picture_file.h"
#include "platform/device.h"
#include "platform/graphics.h"
#include "region/clip.h"
#include "region/erase.h"
#include "region/flood.h"
#include "region/lineclip.h"
#include "shell/state.h"
#include "tools/cardioid.h"
#include "tools/circle.h"
#include "tools/ellipse.h"
#include "tools/line.h"
#include "tools/pencil.h"
#include "tools/rect.h"
#include "tools/spiral.h"
#include "tools/text.h"
#include "transform/rotate.h"
#include "transform/scale.h"
#include "transform/translate.h"

namespace paint16 {

// Tools get the press and the current colour, the eraser only the press,
// menu commands nothing. Codes 13 to 21 do not exist, nor does anything
// above 30; a negative code is a large unsigned value and does nothing too.
void dispatch(int code, int x, int y) {
  switch (static_cast<unsigned>(code)) {
    case 0: closegraph(); throw SessionEnd{1};
    case 1: drawpoint(x, y, color); break;
    case 2: drawline(x, y, color); break;
    case 3: drawcircle(x, y, color); break;
    case 4: drawellipse(x, y, color); break;
    case 5: drawrect(x, y, color); break;
    case 6: fldfill(x, y, color); break;
    case 7: drawcardiod(x, y, color); break;
    case 8: drawspiral(x, y, color); break;
    case 9: inclip(x, y, color); break;
    case 10: outclip(x, y, color); break;
    case 11: wrtstr(x, y, color); break;
    case 12: erase(x, y); break;
    case 22: saveas(); break;
    case 23: load(); break;
    case 24: save(); break;
    case 25: newfile(); break;
    case 26: translate(x, y, color); break;
    case 27: rotate(x, y, color); break;
    case 28: scal(x, y, color); break;
    case 29: lineclip(x, y, color); break;
    case 30: clear(); break;
    default: break;
  }
}

}  // namespace paint16
