/*
 * Lets the user pick a year, a half-year and a market, fetches that grid, draws it and exports it.
 * On activation the year and the half come from today's date, and the market names are requested;
 * their arrival picks the first market and sends the first grid request. The change handlers each
 * update the current choices and then go through RequestGrid. Its reply stores the grid and the
 * choices it was asked for in the m_shown fields before the rows are drawn. Today's mark and the
 * export read those fields, so they fit the grid on screen even after a choice has changed.
 */
#include "lobby/MonthlyReportDialogController.h"

#include <cctype>
#include <exception>

#include "common/Csv.h"
#include "engine/core/GameObject.h"
#include "engine/device/Application.h"
#include "engine/device/File.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "lobby/ItemMarketResult.h"
#include "shell/ApplicationManager.h"
#include "startup/ApiController.h"

namespace {
// Half-years, the second from July on.
bool IsSecondHalf(const engine::DateTime& date) {
    // June (6) still belongs to the first half, July (7) to the second.
    return date.Month() > 6;
}

void Toast(const std::string& message) {
    if (ApplicationManager::Instance) ApplicationManager::Instance->ShowToast(message, true);
}

// Reads the leading number of a text: "07" gives 7. Text without a number, or with one too large
// for an int, gives 0, which matches no year, month or day.
int Number(const std::string& text) {
    try {
        return std::stoi(text);
    } catch (const std::exception&) {
        return 0;
    }
}

// A market's name as part of a file name: letters, digits, spaces, '-' and '_' only, so that
// no name from the service can reach outside the folder or hide the file.
std::string FileNamePart(const std::string& name) {
    std::string part;
    // The bytes are taken as unsigned because std::isalnum is undefined for negative values.
    // "A/B.C" becomes "A_B_C".
    for (unsigned char c : name)
        part += std::isalnum(c) || c == ' ' || c == '-' || c == '_' ? static_cast<char>(c) : '_';
    // An empty name still gives the file name a readable first part.
    return part.empty() ? "Report" : part;
}
}  // namespace

void MonthlyReportDialogController::OnEnable() {
    // An opened report starts at the grid's top; a new grid while it is open keeps the place.
    if (auto* scroll =
            ItemMarketResult ? ItemMarketResult->GetComponentInParent<engine::ScrollRect>() : nullptr)
        scroll->SetVerticalNormalizedPosition(1);
    // Taken before the lists are built: the half-year list reads dt, and the year list starts from
    // currentYear.
    dt = engine::DateTime::Now();
    currentYear = std::to_string(dt.Year());
    InitDropDownMonths();
    InitDropDownYears();
    // InitDropDownMonths has to run first, since it fills monthList, and does so even without a
    // dropdown. A day in March gives "1" and "6" here, one in September "7" and "12".
    const MonthModel& half = monthList[IsSecondHalf(dt) ? 1 : 0];
    startMonth = std::to_string(half.StartMonth);
    endMonth = std::to_string(half.EndMonth);

    // The subscription comes before the request, so that no answer can arrive unheard.
    m_subscriptions += ApiController::EventGetMarketNameList.Subscribe(
        {this, &MonthlyReportDialogController::OnApiSuccessMarketList});
    if (ApiController::Instance) ApiController::Instance->GetMarketNameList();

    if (DropdownYears)
        DropdownYears->onValueChanged.AddListener({this, &MonthlyReportDialogController::OnYearChanged});
    if (DropdownMonths)
        DropdownMonths->onValueChanged.AddListener({this, &MonthlyReportDialogController::OnHalfYearChanged});
    if (DropdownGames)
        DropdownGames->onValueChanged.AddListener({this, &MonthlyReportDialogController::OnMarketChanged});
    if (BtnShowResults)
        BtnShowResults->onClick.AddListener({this, &MonthlyReportDialogController::RequestGrid});
    if (BtnBack) BtnBack->onClick.AddListener({this, &MonthlyReportDialogController::HideDialog});
    if (BtnExport) BtnExport->onClick.AddListener({this, &MonthlyReportDialogController::Export});
}

// Undoes what OnEnable added. Without this, a second opening would leave two listeners on each
// control, and one change would fetch the grid twice.
void MonthlyReportDialogController::OnDisable() {
    m_subscriptions.Clear();
    if (DropdownYears) DropdownYears->onValueChanged.RemoveAllListeners();
    if (DropdownMonths) DropdownMonths->onValueChanged.RemoveAllListeners();
    if (DropdownGames) DropdownGames->onValueChanged.RemoveAllListeners();
    if (BtnShowResults) BtnShowResults->onClick.RemoveAllListeners();
    if (BtnBack) BtnBack->onClick.RemoveAllListeners();
    if (BtnExport) BtnExport->onClick.RemoveAllListeners();
}

void MonthlyReportDialogController::InitDialog() {
    gameObject()->SetActive(true);
}

void MonthlyReportDialogController::HideDialog() {
    gameObject()->SetActive(false);
}

void MonthlyReportDialogController::InitDropDownMonths() {
    // The order is part of the rule: index 0 is the first half and index 1 the second, both in the
    // dropdown and wherever monthList is indexed.
    monthList = {MonthModel("Jan-June", 1, 6), MonthModel("July-Dec", 7, 12)};
    if (!DropdownMonths) return;
    DropdownMonths->ClearOptions();
    std::vector<std::string> labels;
    for (const auto& range : monthList) labels.push_back(range.MonthRange.value_or(""));
    DropdownMonths->AddOptions(labels);
    DropdownMonths->RefreshShownValue();
    DropdownMonths->SetValueWithoutNotify(IsSecondHalf(dt) ? 1 : 0);
}

void MonthlyReportDialogController::InitDropDownYears() {
    if (!DropdownYears) return;
    std::vector<std::string> years;
    // Newest year first, so index 0 is the current year: 2023 gives 2023, 2022, 2021, 2020.
    // currentYear must hold a number by now, as std::stoi throws on other text.
    for (int year = std::stoi(currentYear); year >= kFirstYear; --year) years.push_back(std::to_string(year));
    DropdownYears->ClearOptions();
    DropdownYears->AddOptions(years);
    DropdownYears->RefreshShownValue();
    DropdownYears->SetValueWithoutNotify(0);
}

void MonthlyReportDialogController::OnApiSuccessMarketList(const std::vector<MarketModel>& marketList) {
    // The parameter hides the field of the same name. The copy is kept because OnMarketChanged
    // looks up the picked index in it.
    this->marketList = marketList;
    InitDropDownGames(this->marketList);
}

void MonthlyReportDialogController::InitDropDownGames(const std::vector<MarketModel>& marketList) {
    if (!DropdownGames) return;
    std::vector<std::string> names;
    // A market without a name still gets an entry, so that the option indexes stay those of
    // marketList.
    for (const auto& market : marketList) names.push_back(market.MarketName.value_or(""));
    DropdownGames->ClearOptions();
    DropdownGames->AddOptions(names);
    DropdownGames->RefreshShownValue();
    if (marketList.empty()) {
        ShowNoMarket();
        return;
    }
    // Each list that arrives selects its first market again. The selection is silent, hence the id
    // is set and the grid requested by hand below.
    DropdownGames->SetValueWithoutNotify(0);
    marketId = marketList.front().MarketId.value_or("");
    RequestGrid();
}

void MonthlyReportDialogController::OnApiSuccessMarketMonthResult(const GamesModel& gamesModel) {
    if (TxtMarketName) TxtMarketName->text = gamesModel.Game.value_or("");
    // Kept whole, with the title record, because the export writes the titles too.
    m_shown = gamesModel;
    PopulateData(gamesModel.MarketResult);
}

void MonthlyReportDialogController::PopulateData(const std::vector<MarketResultModel>& marketResultList) {
    ClearColumnList();
    if (marketResultList.empty()) return;
    // The first record holds the column titles, not a day; the rows therefore start at index 1,
    // and 32 records make 31 rows.
    const MarketResultModel& titles = marketResultList.front();
    if (ItemMarketResultHeader) {
        // In the order of the header's children: the day title at 0, then the six months at 1 to
        // 6.
        const std::optional<std::string>* cells[] = {&titles.Date,   &titles.MOne,  &titles.MTwo,
                                                     &titles.MThree, &titles.MFour, &titles.MFive,
                                                     &titles.MSix};
        engine::Transform* header = ItemMarketResultHeader->transform();
        for (int i = 0; i < 7; ++i) {
            engine::Transform* child = header->GetChild(i);
            if (auto* label = child ? child->GetComponent<engine::Text>() : nullptr)
                label->text = cells[i]->value_or("");
        }
    }
    if (!ItemMarketResult) return;
    for (size_t i = 1; i < marketResultList.size(); ++i) {
        ::ItemMarketResult* row =
            engine::Object::Instantiate(ItemMarketResult.Get(), ItemMarketResult->transform()->parent());
        // The template may be kept inactive, so the copy is switched on explicitly.
        row->gameObject()->SetActive(true);
        row->SetData(marketResultList[i]);
        columnList.emplace_back(row->gameObject());
    }
    // Runs last, because it searches the rows just added to columnList.
    MarkToday();
}

void MonthlyReportDialogController::MarkToday() {
    const engine::DateTime today = engine::DateTime::Now();
    // The month's place within the half: in September, a grid of 7 to 12 gives 9 - 7 + 1 = 3, the
    // third cell. In February the same grid gives -4, and no row is marked. In October a grid of 1
    // to 6 gives 10, which the check against the end month stops.
    const int month = today.Month() - Number(m_shownStart) + 1;
    if (Number(m_shownYear) != today.Year() || month < 1 || today.Month() > Number(m_shownEnd)) return;
    for (const auto& object : columnList) {
        auto* row = object ? object->GetComponent<::ItemMarketResult>() : nullptr;
        // The day is read back from the row's label as a number, so "5" and "05" both match the
        // fifth.
        if (row && row->TxtDay && Number(row->TxtDay->text) == today.Day()) row->MarkToday(month);
    }
}

std::string MonthlyReportDialogController::GridAsCsv() const {
    std::string csv;
    for (const MarketResultModel& row : m_shown.MarketResult) {
        // An absent value is written as an empty field, so each line has seven fields and the
        // columns stay aligned.
        csv += Csv::Line({row.Date.value_or(""), row.MOne.value_or(""), row.MTwo.value_or(""),
                          row.MThree.value_or(""), row.MFour.value_or(""), row.MFive.value_or(""),
                          row.MSix.value_or("")});
    }
    return csv;
}

std::string MonthlyReportDialogController::ExportFileName() const {
    // The plain month numbers, such as "7-12", serve only when no entry of monthList matches;
    // otherwise its label is used, here "July-Dec".
    std::string half = m_shownStart + "-" + m_shownEnd;
    for (const MonthModel& range : monthList)
        if (std::to_string(range.StartMonth) == m_shownStart && std::to_string(range.EndMonth) == m_shownEnd)
            half = range.MonthRange.value_or(half);
    // The extension is added after the cleaning, which would turn its dot into '_'. Market
    // "Gold/Star", year 2024 and the second half give "Gold_Star 2024 July-Dec.csv".
    return FileNamePart(m_shown.Game.value_or("")) + " " + FileNamePart(m_shownYear) + " " +
           FileNamePart(half) + ".csv";
}

void MonthlyReportDialogController::Export() {
    // True before the first grid has arrived, after a reply without records and after
    // ShowNoMarket.
    if (m_shown.MarketResult.empty()) return Toast("There is no report to export yet.");
    const std::string folder = engine::Application::downloadsPath();
    if (folder.empty()) return Toast("There is no downloads folder to save the report in.");
    const std::string path = engine::Path::Combine(folder, ExportFileName());
    if (auto written = engine::File::WriteAllText(path, GridAsCsv()); !written)
        return Toast("The report could not be saved: " + written.Error());
    Toast("Saved to " + engine::Path::ForDisplay(path));
}

void MonthlyReportDialogController::ClearColumnList() {
    // The references are weak, so a row that is already gone is skipped.
    for (const auto& row : columnList)
        if (row) engine::Object::Destroy(row.Get());
    columnList.clear();
}

void MonthlyReportDialogController::RequestGrid() {
    // Without a market there is nothing the service could answer.
    if (marketId.empty() || !ApiController::Instance) return;
    // The choices are copied into the callback, because the user may pick others before the reply
    // comes.
    ApiController::Instance->MarketMonthResult(
        startMonth, endMonth, currentYear, marketId,
        [self = engine::WeakRef<MonthlyReportDialogController>(this), year = currentYear, start = startMonth,
         end = endMonth](const GamesModel& gamesModel) {
            // The dialog may have been destroyed while the request was under way.
            if (!self) return;
            // What the grid is of: the choices it was asked for, whatever they are now.
            self->m_shownYear = year;
            self->m_shownStart = start;
            self->m_shownEnd = end;
            // Comes after the three fields above, since drawing the rows calls MarkToday, which
            // reads them.
            self->OnApiSuccessMarketMonthResult(gamesModel);
        });
}

void MonthlyReportDialogController::OnYearChanged(int index) {
    // The index is checked against the options because the year is taken from the option's text.
    if (!DropdownYears || index < 0 || index >= static_cast<int>(DropdownYears->options.size())) return;
    currentYear = DropdownYears->options[index].text;
    RequestGrid();
}

void MonthlyReportDialogController::OnHalfYearChanged(int index) {
    if (index < 0 || index >= static_cast<int>(monthList.size())) return;
    startMonth = std::to_string(monthList[index].StartMonth);
    endMonth = std::to_string(monthList[index].EndMonth);
    RequestGrid();
}

void MonthlyReportDialogController::OnMarketChanged(int index) {
    if (index < 0 || index >= static_cast<int>(marketList.size())) return;
    // A market without an id leaves marketId empty, and RequestGrid then sends nothing.
    marketId = marketList[index].MarketId.value_or("");
    RequestGrid();
}

// A reply without markets leaves nothing to pick: the report shows no market and an empty
// grid, and nothing is requested until markets arrive.
void MonthlyReportDialogController::ShowNoMarket() {
    // The empty id is what holds RequestGrid back when the year or the half-year changes.
    marketId.clear();
    // With no records left, Export has nothing to write and says so.
    m_shown = GamesModel{};
    if (TxtMarketName) TxtMarketName->text.clear();
    ClearColumnList();
    if (!ItemMarketResultHeader) return;
    engine::Transform* header = ItemMarketResultHeader->transform();
    for (int i = 0; i < header->childCount(); ++i)
        if (auto* label = header->GetChild(i)->GetComponent<engine::Text>()) label->text.clear();
}
