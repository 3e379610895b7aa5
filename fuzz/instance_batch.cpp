// The bytes a later start of the program sends to the one already running, as anything that
// can connect to the socket might send them. A whole batch holds exactly the addresses its
// bytes spell, written again it gives those bytes back, and nothing but a batch that fits
// in BatchMax counts as whole. Any input also reads as a list of addresses (cut at its NUL
// bytes): sent as a batch, they arrive as they were, and no prefix of them is whole.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "platform/windows/InstanceChannel.h"

namespace {

void checkReceived(std::string_view bytes) {
  const instance::Batch batch = instance::readBatch(bytes);
  if (batch.kind != instance::Batch::Kind::Whole) {
    require(batch.addresses.empty(), "only a whole batch hands addresses on");
    return;
  }
  const std::string again = instance::batchOf(batch.addresses);
  require(again.size() <= instance::BatchMax, "a whole batch fits in the limit");
  require(bytes.substr(0, again.size()) == again, "a whole batch is the bytes it was read from");
  for (const std::string& a : batch.addresses)
    require(a.find('\0') == std::string::npos, "an address holds no NUL");
}

void checkSent(std::string_view text) {
  std::vector<std::string> addresses;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t nul = text.find('\0', pos);
    addresses.emplace_back(text.substr(pos, nul == std::string_view::npos ? nul : nul - pos));
    if (nul == std::string_view::npos) break;
    pos = nul + 1;
  }
  const std::string bytes = instance::batchOf(addresses);
  if (bytes.size() > instance::BatchMax) return;  // no program of ours sends that much
  const instance::Batch batch = instance::readBatch(bytes);
  require(batch.kind == instance::Batch::Kind::Whole, "a batch sent is read whole");
  require(batch.addresses == addresses, "the addresses arrive as they were sent, in order");
  const instance::Batch cut = instance::readBatch(std::string_view(bytes).substr(0, bytes.size() - 1));
  require(cut.kind == instance::Batch::Kind::Partial, "a batch without its end mark is still on its way");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  checkReceived(input);
  checkSent(input);
  return 0;
}
