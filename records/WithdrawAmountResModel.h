#pragma once

#include "net/wire/Record.h"

// Part of the service's record set; nothing here builds, sends or reads it.
struct WithdrawAmountResModel {
    double Chips = 0;

    bool operator==(const WithdrawAmountResModel&) const = default;
};
WIRE_RECORD(WithdrawAmountResModel, Chips)
