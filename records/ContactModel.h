/*
 * Holds contact details and addresses as optional strings, so an absent value stays distinct from
 * an empty one. The defaulted comparison takes in new members by itself, while WIRE_RECORD names
 * them one by one and has to be extended along with the struct.
 */
#pragma once
#include <optional>
#include <string>

#include "net/wire/Record.h"

// The operator's contact data; BaseUrl followed by PPPath prefixes profile pictures.
struct ContactModel {
    std::optional<std::string> Email;
    std::optional<std::string> Facebook;
    std::optional<std::string> Instagram;
    std::optional<std::string> TermsUrl;
    std::optional<std::string> PrivacyPolicyUrl;
    std::optional<std::string> BaseUrl;
    std::optional<std::string> PPPath;
    std::optional<std::string> Telegram;
    std::optional<std::string> Support;
    std::optional<std::string> ServerUrl;

    bool operator==(const ContactModel&) const = default;
};
WIRE_RECORD(ContactModel, Email, Facebook, Instagram, TermsUrl, PrivacyPolicyUrl, BaseUrl, PPPath, Telegram,
            Support, ServerUrl)
