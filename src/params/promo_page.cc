// The promotional page f_promote.htm: the advertising block in a small page
// of its own, copied into htm_in where the page set makes it page number 1.
#include "params/promo_page.h"

#include "common/io.h"
#include "services/commands.h"
#include "site/fragments.h"

namespace docbase {

void WritePromotionalPage(RunState& state) {
  LineWriter out(16 * 1024);
  out.Open("f_promote.htm");
  out.Line("<html>");
  out.Line("<head>");
  WriteCharsetLine(out, state.params.code_page);
  out.Line("<title>advertising message</title>");
  out.Line("</head>");
  out.Line("<body>");
  WriteAdvertisingBlock(out);
  out.Line("</body>");
  out.Line("<br>");
  out.Line("<br>");
  out.Line("</html>");
  // A page that is not whole, or not in htm_in, would leave the document
  // base without its first page: either failure ends the run.
  if (!out.Close()) return;
  RecordFailure(CopyFileTo("f_promote.htm", JoinPath("htm_in", "f_promote.htm")));
  Discard("out_null.list").IgnoreError();
}

}  // namespace docbase
