#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/time/DateTime.h"
#include "engine/ui/Forward.h"
#include "records/GamesModel.h"
#include "records/MarketModel.h"
#include "records/MonthModel.h"

class ItemMarketResult;

// The monthly report: one market's results over half a year, a row per day and a column per
// month. Year, half-year and market are picked from three lists; each change the user makes
// fetches the grid once, with all four current choices. The dialog's own selections (on
// opening and when the market names arrive) notify nobody.
class MonthlyReportDialogController : public engine::Component {
    ENGINE_COMPONENT(MonthlyReportDialogController)

public:
    static constexpr int kFirstYear = 2020;

    engine::Ref<engine::Button> BtnBack;
    engine::Ref<engine::Text> TxtMarketName;
    engine::Ref<engine::Dropdown> DropdownYears;
    engine::Ref<engine::Dropdown> DropdownMonths;
    engine::Ref<engine::Dropdown> DropdownGames;
    engine::Ref<engine::Button> BtnShowResults;
    // Saves the grid shown as a CSV file in the downloads folder, for a spreadsheet.
    engine::Ref<engine::Button> BtnExport;
    engine::Ref<::ItemMarketResult> ItemMarketResult;        // the row template
    engine::Ref<engine::GameObject> ItemMarketResultHeader;  // seven title labels, children 0 to 6

    engine::DateTime dt;
    std::string currentYear;
    std::string startMonth;
    std::string endMonth;
    std::string marketId;
    std::vector<MonthModel> monthList;
    std::vector<MarketModel> marketList;
    std::vector<engine::WeakRef<engine::GameObject>> columnList;

    void InitDialog();
    void HideDialog();
    void InitDropDownMonths();
    void InitDropDownYears();
    void OnApiSuccessMarketList(const std::vector<MarketModel>& marketList);
    void InitDropDownGames(const std::vector<MarketModel>& marketList);
    void OnApiSuccessMarketMonthResult(const GamesModel& gamesModel);
    void PopulateData(const std::vector<MarketResultModel>& marketResultList);
    void ClearColumnList();
    // The grid shown as CSV (the title row first), and the file it goes to, named after the
    // market, the year and the half-year.
    std::string GridAsCsv() const;
    std::string ExportFileName() const;
    void Export();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void RequestGrid();
    void OnYearChanged(int index);
    void OnHalfYearChanged(int index);
    void OnMarketChanged(int index);
    void ShowNoMarket();
    void MarkToday();

    engine::Subscriptions m_subscriptions;
    GamesModel m_shown;  // the grid on screen, with the choices it was asked for
    std::string m_shownYear, m_shownStart, m_shownEnd;
};
