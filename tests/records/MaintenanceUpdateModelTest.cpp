/*
 * Reads the maintenance and version reply from JSON and checks which nested records are present,
 * how dates keep their kind and that a written record reads back equal. The nested records are
 * optional, so the tests assert that one is there before they look inside it.
 */
#include "records/MaintenanceUpdateModel.h"

#include <gtest/gtest.h>

#include "net/wire/Json.h"

namespace {

TEST(MaintenanceUpdateModelTest, NoMaintenanceMemberMeansNoMaintenance) {
    const wire::Result<MaintenanceUpdateModel> read = wire::Deserialize<MaintenanceUpdateModel>(
        R"({"ActiveAppVersion":{"AndroidAppVersion":"1.2","IsForcefulUpdate":true},"ScaleRatio":0.7,)"
        R"("ContactInfo":{"BaseUrl":"http://pics","PPPath":"/p/"}})");
    ASSERT_TRUE(read) << read.Error();
    // A missing member and an explicit null, tried at the end of this test, must both read as no
    // maintenance.
    EXPECT_FALSE(read->MaintenanceModel.has_value());
    ASSERT_TRUE(read->ActiveAppVersion);
    EXPECT_EQ(read->ActiveAppVersion->AndroidAppVersion, "1.2");
    EXPECT_TRUE(read->ActiveAppVersion->IsForcefulUpdate);
    ASSERT_TRUE(read->ContactInfo);
    EXPECT_EQ(read->ContactInfo->PPPath, "/p/");
    EXPECT_FALSE(read->ContactInfo->Email.has_value());
    // 0.7 has no exact binary form, so the float is compared with a tolerance.
    EXPECT_FLOAT_EQ(read->ScaleRatio, 0.7f);
    EXPECT_EQ(wire::Deserialize<MaintenanceUpdateModel>(R"({"MaintenanceModel":null})")->MaintenanceModel,
              std::nullopt);
}

TEST(MaintenanceUpdateModelTest, AnAnnouncementCarriesItsWindow) {
    const wire::Result<MaintenanceUpdateModel> read = wire::Deserialize<MaintenanceUpdateModel>(
        R"({"MaintenanceModel":{"IsForefull":true,"Msg":"Back soon","AndroidVersion":1.5,)"
        R"("StartDate":"2024-03-02T10:00:00Z","EndDate":"2024-03-02T12:30:00"}})");
    ASSERT_TRUE(read) << read.Error();
    ASSERT_TRUE(read->MaintenanceModel);
    const MaintenanceModel& m = *read->MaintenanceModel;
    EXPECT_TRUE(m.IsForefull);
    EXPECT_EQ(m.Msg, "Back soon");
    EXPECT_FLOAT_EQ(m.AndroidVersion, 1.5f);
    EXPECT_EQ(m.StartDate, engine::DateTime(2024, 3, 2, 10, 0, 0));
    // The trailing Z makes the start Utc. The end has no suffix, so its kind stays Unspecified and
    // is not taken for local time.
    EXPECT_EQ(m.StartDate.Kind(), engine::DateTimeKind::Utc);
    EXPECT_EQ(m.EndDate.Kind(), engine::DateTimeKind::Unspecified);
    // Writes out the record just read and reads it again, so a nested member lost on writing would
    // show up in the comparison.
    const wire::Result<MaintenanceUpdateModel> back =
        wire::Deserialize<MaintenanceUpdateModel>(wire::Serialize(*read));
    ASSERT_TRUE(back) << back.Error();
    EXPECT_EQ(*back, *read);
}

}  // namespace
