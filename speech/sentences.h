// The sentences of a spoken text, for reading it sentence by sentence.
//
// A sentence ends at its end marks ('.', '!' or '?', a run of them such as
// "?!" or "...", with any closing quotes or brackets after them) when a
// blank, a line end or the end of the text follows; a line end also ends
// one, since the turn's spoken text keeps each printed text on a line of
// its own. So "roku 1997." ends a sentence and "3.5" does not. Texts are
// Windows-1250 bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ulvora {

// The sentences of `text` in order, without the blanks around them; a text
// of blanks alone has none.
std::vector<std::string> splitsentences(std::string_view text);

}  // namespace ulvora
