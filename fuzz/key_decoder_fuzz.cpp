// Fuzz target for the terminal key decoder: no byte stream crashes or hangs it, the events do
// not depend on how the stream is cut into reads, and a stream cut off inside a sequence
// yields no key when its time-out resolves it (a lone ESC excepted, which is the Esc key).
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/key_decoder.h"
#include "pc/bios/key_words.h"

namespace {

constexpr pc::Nanos kStart = pc::kSecond;

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "key decoder: %s\n", what);
  std::abort();
}

bool Same(const host::InputEvent& a, const host::InputEvent& b) {
  return a.type == b.type && a.keyWord == b.keyWord && a.col == b.col && a.row == b.row &&
         a.buttons == b.buttons;
}

bool Same(const std::vector<host::InputEvent>& a, const std::vector<host::InputEvent>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!Same(a[i], b[i])) return false;
  }
  return true;
}

void Append(std::vector<host::InputEvent>& to, const std::vector<host::InputEvent>& events) {
  to.insert(to.end(), events.begin(), events.end());
}

void CheckWellFormed(const std::vector<host::InputEvent>& events) {
  for (const host::InputEvent& e : events) {
    if (e.type == host::InputEvent::Type::Key) {
      Require(e.keyWord != 0, "an empty key word");
    } else {
      Require(e.col >= 0 && e.row >= 0, "a mouse cell off the screen's origin");
      Require((e.buttons & ~0x07) == 0, "a mouse button the driver does not know");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses where the stream is cut; the rest is what the terminal sent.
  const uint8_t* bytes = data + 1;
  const size_t count = size - 1;
  const size_t cut = count == 0 ? 0 : data[0] % (count + 1);

  host::KeyDecoder whole;
  whole.Feed(bytes, count, kStart);
  const std::vector<host::InputEvent> expected = whole.TakeEvents();
  CheckWellFormed(expected);

  host::KeyDecoder byByte;
  std::vector<host::InputEvent> events;
  for (size_t i = 0; i < count; ++i) {
    byByte.Feed(bytes + i, 1, kStart);
    Append(events, byByte.TakeEvents());
  }
  Require(Same(events, expected), "byte-by-byte reads decode differently");

  host::KeyDecoder prefix;
  prefix.Feed(bytes, cut, kStart);
  std::vector<host::InputEvent> head = prefix.TakeEvents();
  Require(head.size() <= expected.size(), "a prefix decodes to more than the whole");
  Require(Same(head, {expected.begin(), expected.begin() + static_cast<long>(head.size())}),
          "a prefix's events are not the start of the whole's");

  const std::optional<pc::Nanos> deadline = prefix.Deadline();
  prefix.Expire(deadline.value_or(kStart));
  Require(!prefix.Deadline(), "something is still partial after its deadline");
  const std::vector<host::InputEvent> resolved = prefix.TakeEvents();
  Require(resolved.size() <= 2, "the time-out resolved more than an ESC pair");
  for (const host::InputEvent& e : resolved) {
    Require(e.type == host::InputEvent::Type::Key && e.keyWord == pc::keys::kEsc,
            "a cut-off sequence yielded a key");
  }
  return 0;
}
