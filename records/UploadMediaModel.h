#pragma once
#include <optional>
#include <string>

#include "net/wire/Record.h"
#include "records/UploadType.h"

// A picture for upload, as JPEG in Base64.
struct UploadMediaModel {
    std::optional<std::string> Pic;
    ::UploadType UploadType = ::UploadType::PROFILE;

    bool operator==(const UploadMediaModel&) const = default;
};
WIRE_RECORD(UploadMediaModel, Pic, UploadType)
