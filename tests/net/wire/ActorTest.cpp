/*
 * Checks that a coordinate without a numeric value travels as JSON null in both directions: NaN is
 * written as null, and null is read back as NaN.
 */
#include "net/wire/Actor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "net/wire/Json.h"

namespace {

TEST(ActorTest, ALatitudeThatIsNoNumberIsWrittenAsNull) {
    Actor actor;
    actor.UserId = "42";
    actor.Lat = std::numeric_limits<double>::quiet_NaN();
    actor.Long = 77.5946;
    EXPECT_EQ(wire::Serialize(actor),
              R"({"UserId":"42","IpAddress":null,"Lat":null,"Long":77.5946,"DeviceId":null})");
}

TEST(ActorTest, ANullCoordinateReadsBackAsNotANumber) {
    const wire::Result<Actor> read = wire::Deserialize<Actor>(R"({"Lat":null,"Long":-0.1})");
    ASSERT_TRUE(read) << read.Error();
    // NaN is unequal even to itself, so EXPECT_EQ could not check this.
    EXPECT_TRUE(std::isnan(read->Lat));
    EXPECT_EQ(read->Long, -0.1);
}

}  // namespace
