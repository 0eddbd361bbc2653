#include "platform/graphics/ImageDecoding.h"

#include <memory>

#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"

namespace gfx {

void decodeInBackground(core::Data data, DecodeOptions options, std::function<void(core::Result<Image>)> completion) {
    core::dispatchGlobal([data = std::move(data), options, completion = std::move(completion)]() mutable {
        auto result = std::make_shared<core::Result<Image>>(Image::decode(data, options));
        core::Data().swap(data);  // the encoded bytes are not needed while the picture waits for the loop
        core::dispatchMain([result, completion = std::move(completion)] {
            if (completion) completion(std::move(*result));
        });
    });
}

}  // namespace gfx
