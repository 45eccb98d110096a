/*
 * Gives TransferError a std::error_category of its own, so that a std::error_code made from one
 * carries the transfer's own message.
 */
#include "platform/fileops/transferprogress.h"

#include <string>

namespace platform {

const std::error_category &transferCategory()
{
    // A function-local static is built once, on first use, so every code made here refers to the
    // same category object.
    static const class : public std::error_category
    {
    public:
        const char *name() const noexcept override { return "transfer"; }
        std::string message(int e) const override
        {
            // A value outside the enum falls through the switch to the catch-all message.
            switch (TransferError(e)) {
            case TransferError::SourceChanged:
                return "the file changed while it was being copied";
            case TransferError::TargetChanged:
                return "another file now stands at the target";
            case TransferError::Stopped:
                return "the copy stopped unexpectedly";
            }
            return "unknown transfer error";
        }
    } category;
    return category;
}

std::error_code make_error_code(TransferError e)
{
    return {int(e), transferCategory()};
}

} // namespace platform
