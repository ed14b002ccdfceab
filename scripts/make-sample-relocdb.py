#!/usr/bin/env python3
"""Writes the shipped sample relocation database, data/relocdb.json.

Every location gets a complete country data object: each slot that a card
relocator or a cost service reads, with every country-base suffix (US, UK, EU,
JP) and both unit systems (METRIC, IP) where a slot name carries one. The fixed
facts (currency names and codes, mains frequency, wire-size system, pressure
vessel design code) are true; every amount is an illustrative value dated
2026-12 (see docs/sample-data.md), derived here from a few per-location levels
so that the data stays consistent across slots and bases.

Usage: scripts/make-sample-relocdb.py [OUTPUT]   (default: data/relocdb.json)
       scripts/make-sample-relocdb.py --table    (the location table of docs/sample-data.md)
"""

import json
import os
import sys

DATA_DATE = "2026-12"
SENTINEL = "_ORIGINAL_  RETAIN UNRELOCATED"  # listed so that retaining is no lookup miss
BASES = ["US", "UK", "EU", "JP"]
BASE_CODE = {"US": 66, "UK": 41, "EU": 36, "JP": 11}
UNIT_SYSTEMS = ["METRIC", "IP"]

# ISO 4217 code -> (ISO 4217 name, illustrative units per US dollar).
CURRENCIES = {
    "USD": ("US Dollar", 1.0),
    "CAD": ("Canadian Dollar", 1.38),
    "MXN": ("Mexican Peso", 18.5),
    "COP": ("Colombian Peso", 4100.0),
    "CRC": ("Costa Rican Colon", 505.0),
    "AUD": ("Australian Dollar", 1.52),
    "JPY": ("Yen", 150.0),
    "CNY": ("Yuan Renminbi", 7.2),
    "INR": ("Indian Rupee", 86.0),
    "MYR": ("Malaysian Ringgit", 4.4),
    "IDR": ("Rupiah", 16200.0),
    "THB": ("Baht", 34.0),
    "NZD": ("New Zealand Dollar", 1.70),
    "SAR": ("Saudi Riyal", 3.75),
    "AED": ("UAE Dirham", 3.6725),
    "QAR": ("Qatari Rial", 3.64),
    "KWD": ("Kuwaiti Dinar", 0.307),
    "ZAR": ("Rand", 18.2),
    "EUR": ("Euro", 0.90),
    "GBP": ("Pound Sterling", 0.78),
    "NOK": ("Norwegian Krone", 10.9),
    "PLN": ("Zloty", 3.9),
    "SEK": ("Swedish Krona", 10.4),
    "TRY": ("Turkish Lira", 42.0),
    "BRL": ("Brazilian Real", 5.6),
    "CLP": ("Chilean Peso", 950.0),
    "ARS": ("Argentine Peso", 1350.0),
}

# Columns of the location table:
#   name, ZEL code, country name, currency, mains frequency, pressure vessel
#   design code, project location (representative site),
#   productivity (percent of the US Gulf Coast), craft wage (USD per hour),
#   bulk material price level (US = 1), soil, pile, footing depth (m),
#   design wind (km/h), hand excavation (percent), seismic horizontal
#   acceleration (g), construction technology level (1 most mechanised).
# Wire gauge (AWG) follows from the ZEL code: 24 to 29, 44 and 53 to 89.
LOCATIONS = [
    ("UNITED STATES", 66, "United States", "USD", 60, "ASME VIII-1", "Houston, TX",
     100, 42.0, 1.00, "SOFT CLAY", "PRECAST CONCRETE", 0.6, 209, 5, 0.05, 1),
    ("UNITED STATES - MIDWEST", 67, "United States", "USD", 60, "ASME VIII-1", "Chicago, IL",
     95, 48.0, 1.05, "STIFF CLAY", "NONE", 1.2, 169, 5, 0.05, 1),
    ("UNITED STATES - NORTHEAST", 68, "United States", "USD", 60, "ASME VIII-1", "Philadelphia, PA",
     90, 60.0, 1.12, "SILTY SAND", "STEEL H-PILE", 1.1, 185, 5, 0.10, 1),
    ("UNITED STATES - WEST COAST", 69, "United States", "USD", 60, "ASME VIII-1", "Los Angeles, CA",
     92, 62.0, 1.15, "SAND", "BORED CAST-IN-PLACE", 0.6, 153, 5, 0.40, 1),
    ("UNITED STATES - SOUTHEAST", 70, "United States", "USD", 60, "ASME VIII-1", "Atlanta, GA",
     98, 38.0, 0.97, "STIFF CLAY", "NONE", 0.6, 185, 5, 0.10, 1),
    ("UNITED STATES - ROCKY MOUNTAINS", 71, "United States", "USD", 60, "ASME VIII-1", "Denver, CO",
     93, 45.0, 1.06, "GRAVEL", "NONE", 1.1, 169, 5, 0.15, 1),
    ("UNITED STATES - ALASKA", 72, "United States", "USD", 60, "ASME VIII-1", "Anchorage, AK",
     75, 65.0, 1.45, "GRAVEL", "STEEL H-PILE", 3.0, 177, 5, 0.40, 1),
    ("PUERTO RICO", 44, "Puerto Rico", "USD", 60, "ASME VIII-1", "Ponce, PR",
     85, 25.0, 1.20, "SILTY SAND", "PRECAST CONCRETE", 0.6, 257, 8, 0.30, 1),
    ("CANADA - ALBERTA", 24, "Canada", "CAD", 60, "CSA B51", "Edmonton, AB",
     88, 50.0, 1.10, "STIFF CLAY", "BORED CAST-IN-PLACE", 2.4, 145, 5, 0.05, 1),
    ("CANADA - ONTARIO", 25, "Canada", "CAD", 60, "CSA B51", "Sarnia, ON",
     92, 47.0, 1.05, "STIFF CLAY", "NONE", 1.5, 145, 5, 0.05, 1),
    ("CANADA - QUEBEC", 26, "Canada", "CAD", 60, "CSA B51", "Montreal, QC",
     90, 42.0, 1.04, "ROCK", "NONE", 1.8, 145, 5, 0.15, 1),
    ("MEXICO", 27, "Mexico", "MXN", 60, "ASME VIII-1", "Monterrey",
     70, 6.0, 0.85, "STIFF CLAY", "NONE", 0.8, 161, 25, 0.20, 2),
    ("COLOMBIA", 28, "Colombia", "COP", 60, "ASME VIII-1", "Barrancabermeja",
     65, 5.0, 0.90, "SOFT CLAY", "PRECAST CONCRETE", 1.0, 120, 35, 0.25, 2),
    ("COSTA RICA", 29, "Costa Rica", "CRC", 60, "ASME VIII-1", "Puerto Limon",
     65, 7.0, 0.95, "SILTY SAND", "PRECAST CONCRETE", 1.0, 120, 35, 0.40, 2),
    ("AUSTRALIA", 10, "Australia", "AUD", 50, "AS 1210", "Perth",
     85, 55.0, 1.25, "SAND", "NONE", 0.8, 162, 5, 0.08, 1),
    ("JAPAN - EAST", 11, "Japan", "JPY", 50, "JIS B 8265", "Chiba",
     95, 30.0, 1.15, "SOFT CLAY", "STEEL PIPE PILE", 1.0, 162, 5, 0.40, 1),
    ("JAPAN - WEST", 12, "Japan", "JPY", 60, "JIS B 8265", "Osaka",
     95, 28.0, 1.12, "SOFT CLAY", "STEEL PIPE PILE", 1.0, 162, 5, 0.35, 1),
    ("CHINA", 14, "China", "CNY", 50, "GB/T 150", "Shanghai",
     60, 9.0, 0.70, "SOFT CLAY", "PRECAST CONCRETE", 1.2, 151, 20, 0.15, 2),
    ("INDIA", 15, "India", "INR", 50, "IS 2825", "Jamnagar",
     40, 3.5, 0.60, "SAND", "BORED CAST-IN-PLACE", 1.5, 180, 60, 0.16, 3),
    ("MALAYSIA", 16, "Malaysia", "MYR", 50, "ASME VIII-1", "Kuantan",
     60, 6.0, 0.80, "SOFT CLAY", "PRECAST CONCRETE", 1.2, 119, 30, 0.05, 2),
    ("INDONESIA", 17, "Indonesia", "IDR", 50, "ASME VIII-1", "Cilegon",
     50, 3.5, 0.75, "SOFT CLAY", "PRECAST CONCRETE", 1.2, 119, 50, 0.30, 3),
    ("THAILAND", 18, "Thailand", "THB", 50, "ASME VIII-1", "Map Ta Phut",
     55, 4.5, 0.75, "SOFT CLAY", "PRECAST CONCRETE", 1.2, 126, 40, 0.05, 2),
    ("NEW ZEALAND", 19, "New Zealand", "NZD", 50, "AS 1210", "Auckland",
     85, 35.0, 1.25, "STIFF CLAY", "BORED CAST-IN-PLACE", 0.6, 162, 5, 0.40, 1),
    ("SAUDI ARABIA", 30, "Saudi Arabia", "SAR", 60, "ASME VIII-1", "Jubail",
     55, 9.0, 0.80, "SAND", "NONE", 1.0, 162, 20, 0.05, 2),
    ("UNITED ARAB EMIRATES", 31, "United Arab Emirates", "AED", 50, "ASME VIII-1", "Ruwais",
     60, 8.0, 0.85, "SAND", "NONE", 1.0, 162, 20, 0.08, 2),
    ("QATAR", 32, "Qatar", "QAR", 50, "ASME VIII-1", "Ras Laffan",
     55, 9.0, 0.90, "SAND", "NONE", 1.0, 162, 20, 0.05, 2),
    ("KUWAIT", 33, "Kuwait", "KWD", 50, "ASME VIII-1", "Shuaiba",
     55, 9.0, 0.88, "SAND", "NONE", 1.0, 162, 20, 0.05, 2),
    ("SOUTH AFRICA", 34, "South Africa", "ZAR", 50, "ASME VIII-1", "Secunda",
     55, 8.0, 0.80, "STIFF CLAY", "NONE", 1.0, 144, 30, 0.05, 2),
    ("BELGIUM", 35, "Belgium", "EUR", 50, "EN 13445", "Antwerp",
     90, 45.0, 1.10, "SOFT CLAY", "PRECAST CONCRETE", 0.8, 94, 5, 0.05, 1),
    ("GERMANY", 36, "Germany", "EUR", 50, "AD 2000", "Ludwigshafen",
     95, 47.0, 1.10, "STIFF CLAY", "BORED CAST-IN-PLACE", 0.8, 101, 5, 0.05, 1),
    ("NETHERLANDS", 37, "Netherlands", "EUR", 50, "EN 13445", "Rotterdam",
     92, 46.0, 1.08, "SOFT CLAY", "PRECAST CONCRETE", 0.8, 97, 5, 0.03, 1),
    ("FRANCE", 38, "France", "EUR", 50, "CODAP", "Lyon",
     88, 42.0, 1.05, "STIFF CLAY", "NONE", 0.8, 94, 5, 0.07, 1),
    ("ITALY", 39, "Italy", "EUR", 50, "EN 13445", "Ravenna",
     85, 35.0, 1.00, "SOFT CLAY", "BORED CAST-IN-PLACE", 0.8, 97, 5, 0.25, 1),
    ("SPAIN", 40, "Spain", "EUR", 50, "EN 13445", "Tarragona",
     85, 30.0, 0.95, "GRAVEL", "NONE", 0.6, 104, 5, 0.10, 1),
    ("UNITED KINGDOM", 41, "United Kingdom", "GBP", 50, "PD 5500", "Teesside",
     88, 38.0, 1.10, "STIFF CLAY", "BORED CAST-IN-PLACE", 0.9, 97, 5, 0.03, 1),
    ("NORWAY", 42, "Norway", "NOK", 50, "EN 13445", "Mongstad",
     90, 55.0, 1.35, "ROCK", "NONE", 1.5, 112, 5, 0.05, 1),
    ("POLAND", 43, "Poland", "PLN", 50, "EN 13445", "Plock",
     80, 16.0, 0.80, "SAND", "NONE", 1.2, 86, 10, 0.03, 2),
    ("SWEDEN", 45, "Sweden", "SEK", 50, "EN 13445", "Stenungsund",
     92, 42.0, 1.15, "ROCK", "NONE", 1.8, 94, 5, 0.03, 1),
    ("TURKEY", 46, "Turkey", "TRY", 50, "EN 13445", "Izmit",
     65, 9.0, 0.80, "STIFF CLAY", "BORED CAST-IN-PLACE", 0.9, 101, 25, 0.40, 2),
    ("BRAZIL", 50, "Brazil", "BRL", 60, "ASME VIII-1", "Camacari",
     65, 8.0, 0.85, "STIFF CLAY", "PRECAST CONCRETE", 1.0, 108, 30, 0.03, 2),
    ("CHILE", 51, "Chile", "CLP", 50, "ASME VIII-1", "Concepcion",
     70, 10.0, 0.95, "SAND", "NONE", 1.0, 126, 20, 0.40, 2),
    ("ARGENTINA", 52, "Argentina", "ARS", 50, "ASME VIII-1", "Bahia Blanca",
     65, 8.0, 0.90, "STIFF CLAY", "NONE", 1.0, 144, 25, 0.10, 2),
]

# Craft codes of the W2 card and each craft's wage relative to the location's
# average craft wage. Craft 59 is dropped by the relocator for UK and EU bases.
CRAFTS = [("10", 1.00), ("12", 1.02), ("15", 1.05), ("20", 1.08), ("22", 0.98),
          ("25", 1.10), ("30", 1.12), ("32", 1.00), ("35", 1.06), ("40", 0.95),
          ("45", 0.85), ("50", 1.04), ("55", 0.90), ("59", 1.15), ("60", 0.80),
          ("65", 0.75)]

# Engineering disciplines of the EN D card, relative wage; rows per phase.
DISCIPLINES = [("PROCESS", 1.15), ("MECHANICAL", 1.05), ("PIPING", 1.00), ("CIVIL", 0.95),
               ("STRUCTURAL", 1.00), ("ELECTRICAL", 1.05), ("INSTRUMENT", 1.05),
               ("PROJECT CONTROL", 1.10)]
DISCIPLINE_PHASES = [("B", 1.10), ("D", 1.00)]

# Engineering phases of the EN P card: basic, detailed, field.
ENGINEERING_PHASES = ["B", "D", "F"]

# Code-of-account ranges of the location index, with the share of labour in
# their cost (the rest is material).
INDEX_RANGES = [
    ("Equipment", "100", "199", 0.15), ("Piping", "200", "299", 0.55),
    ("Civil", "300", "399", 0.50), ("Steel", "400", "499", 0.40),
    ("Instrumentation", "500", "599", 0.50), ("Electrical", "600", "699", 0.50),
    ("Insulation", "700", "799", 0.70), ("Paint", "800", "899", 0.75),
]

# Rental items that the rental card deletes at each construction technology
# level (numbers and descriptions, parallel lists).
RENTAL_ITEMS = {
    "1": [("910", "MANUAL HOIST AND GIN POLE SET"),
          ("915", "HAND-FED CONCRETE MIXER")],
    "2": [("310", "CRAWLER CRANE 600 T"),
          ("420", "AUTOMATIC PIPE WELDING SYSTEM")],
    "3": [("310", "CRAWLER CRANE 600 T"),
          ("420", "AUTOMATIC PIPE WELDING SYSTEM"),
          ("330", "CONCRETE PUMP TRUCK 42 M"),
          ("440", "HYDRAULIC PIPE BENDER"),
          ("510", "SLIPFORM PAVER")],
}

# Rule sets: the same for every location. Voltages are kilovolt texts, the
# IEC 60038 values of each supply system.
RULE_SETS = {
    "GELECCard_VOLT_FREQ50_": {
        "GpTransmissionVoltage": "33", "GpHighVoltage": "11", "GpMediumVoltage": "3.3",
        "GpPrimaryLowVoltage": "0.4", "GpControlVoltage": "0.23", "GpLightingVoltage": "0.23"},
    "GELECCard_VOLT_FREQ60_": {
        "GpTransmissionVoltage": "34.5", "GpHighVoltage": "13.8", "GpMediumVoltage": "4.16",
        "GpPrimaryLowVoltage": "0.48", "GpControlVoltage": "0.12", "GpLightingVoltage": "0.277"},
    # Escalation indices restart at the sample data's own base period.
    "X1ESCNCard_Constr_": {
        "GpEscalationBasePeriod": DATA_DATE,
        "GpEquipmentEscalationIndex": "100", "GpBulkMaterialEscalationIndex": "100",
        "GpConstructionLaborEscalationIndex": "100"},
    "X1ESCNCard_Engr_": {
        "GpEscalationBasePeriod": DATA_DATE, "GpEngineeringLaborEscalationIndex": "100"},
    # Location-specific overrides in the old currency or for the old site are
    # blanked so that the host's defaults for the new location apply.
    "AREACard_": {"ArSeismicZone": " ", "ArWindVelocity": " "},
    "GCIVILCard_": {"GpSeismicZone": " ", "GpBackfillMaterialCost": " "},
    "GSTEELCard_": {"GpSteelFabricationCost": " "},
    "CDCard_PL_": {"CsDomesticFreightCostPerWeight": " ", "CsOceanFreightCostPerWeight": " "},
    "W1Card_": {"CwWageRateAllCrafts": " ", "CwForemanWageRate": " "},
}

M3_PER_CY = 0.764555
KG_PER_LB = 0.45359237
MPH_PER_KMH = 0.621371
FT_PER_M = 3.28084


def is_gauge(code):
    return 24 <= code <= 29 or code == 44 or 53 <= code <= 89


def money(value):
    """Rounds an amount to a plausible number of digits for its size."""
    if value >= 1000:
        return float(round(value))
    if value >= 10:
        return round(value, 1)
    return round(value, 2)


def text(value, digits=2):
    return f"{value:.{digits}f}"


def by_code():
    return {loc[1]: loc for loc in LOCATIONS}


def country_data(loc, locations):
    (name, code, country, currency, freq, vessel, site, productivity, wage_usd,
     price_level, soil, pile, footing_m, wind_kmh, hand_exc, seismic, tech_level) = loc
    iso_name, per_usd = CURRENCIES[currency]
    description = f"{iso_name} ({currency})"
    assert len(description) <= 24, description  # the standard basis keeps 24 characters

    slots = {}
    slots["CountryName"] = country
    slots["TCard_Currency Name"] = iso_name
    slots["TCard_Currency Symbol"] = currency
    slots["TCard_Project Location"] = site
    slots["TCard_Prepared by"] = f"Sample data {DATA_DATE}"
    slots["TCard_Job Number-Version"] = float(code * 100 + 1)
    slots["WCard(Productivity)"] = float(productivity)
    for base in BASES:
        base_loc = locations[BASE_CODE[base]]
        base_per_usd = CURRENCIES[base_loc[3]][1]
        slots[f"TCard_Currency Name_{base}"] = iso_name
        slots[f"TCard_Currency Symbol_{base}"] = currency
        slots[f"TCard_Currency Description_{base}"] = description
        slots[f"TCard_GpCurrencyConversionRate_{base}"] = float(f"{per_usd / base_per_usd:.6g}")
        slots[f"CurrencyLeveler_{base}"] = 1.0
        slots[f"WCard(Productivity)_{base}"] = round(100.0 * productivity / base_loc[7], 2)

    # Civil and steel design data, in both unit systems.
    concrete_m3 = 170.0 * price_level * per_usd
    rebar_kg = 1.30 * price_level * per_usd
    slots["GCIVILCard_GpFootingDepth_METRIC"] = {"value": footing_m, "units": "M"}
    slots["GCIVILCard_GpFootingDepth_IP"] = {"value": round(footing_m * FT_PER_M * 2) / 2,
                                             "units": "FT"}
    slots["GCIVILCard_GpTypeBConcreteCost_METRICval"] = money(concrete_m3)
    slots["GCIVILCard_GpTypeBConcreteCost_IPval"] = money(concrete_m3 * M3_PER_CY)
    slots["GSTEELCard_GpRebarCost_METRICval"] = money(rebar_kg)
    slots["GSTEELCard_GpRebarCost_IPval"] = money(rebar_kg * KG_PER_LB)
    slots["GCIVILCard_GpWindVelocity_METRIC"] = {"value": float(wind_kmh), "units": "KM/H"}
    slots["GCIVILCard_GpWindVelocity_IP"] = {"value": float(round(wind_kmh * MPH_PER_KMH)),
                                             "units": "MPH"}
    slots["GCIVILCard_GpSoilType"] = soil
    slots["GCIVILCard_GpPileType"] = pile
    slots["AREACard_ArPercentOfHandExcavation"] = float(hand_exc)
    slots["GSTEELCard_GpSteelFinishType"] = "GALVANIZED" if tech_level == 1 else "PAINTED"
    slots["GSTEELCard_GpSeismicHorizontalAcceleration"] = text(seismic)

    # Equipment, electrical and instrumentation design data.
    slots["GEQUIPCard_GpVesselDesignCode"] = vessel
    slots["GEQUIPCard_GpHeavyEquipmentLiftingOption"] = "CRANE" if tech_level < 3 else "GIN POLE"
    slots["GELECCard_GpPowerSupplyFrequency"] = str(freq)
    slots["GINSTRCard_GpPipingInstrumentDesignLevel"] = {1: "ADVANCED", 2: "STANDARD",
                                                         3: "BASIC"}[tech_level]

    # Equipment rental and contractor confidence levels.
    slots["ERCard_ConstructionTechnologyLevel"] = str(tech_level)
    slots["CDCard_ENGR_CONTBASEDONCONFLEVEL"] = {1: 5.0, 2: 8.0, 3: 10.0}[tech_level]
    slots["CDCard_MTRLCONSTR_CONTBASEDONCONFLEVEL"] = {1: 8.0, 2: 12.0, 3: 15.0}[tech_level]

    # Engineering: phase percents and discipline rates in the local currency.
    burden = {1: 45.0, 2: 35.0, 3: 30.0}[tech_level]
    if country in ("Germany", "France", "Belgium", "Italy", "Spain", "Netherlands", "Sweden"):
        burden = 60.0
    slots["EN PCard_EnEngineeringPhase"] = list(ENGINEERING_PHASES)
    slots["EN PCard_EnExpensesPercentLabor"] = ["12.00", "10.00", "15.00"]
    slots["EN PCard_EnPayrollBurdenPercentLabor"] = [text(burden)] * len(ENGINEERING_PHASES)
    slots["EN PCard_EnIndirectsPercentLabor"] = ["95.00", "90.00", "80.00"]
    engr_usd = wage_usd * 1.5 + 10.0
    phases, disciplines, rates = [], [], []
    for phase, phase_factor in DISCIPLINE_PHASES:
        for discipline, factor in DISCIPLINES:
            phases.append(phase)
            disciplines.append(discipline)
            rates.append(text(money(engr_usd * phase_factor * factor * per_usd)))
    slots["EN DCard_EnEngineeringPhase"] = phases
    slots["EN DCard_EnEngineeringDiscipline"] = disciplines
    slots["EN DCard_EnEngineeringDisciplineWageRate"] = rates

    # General and craft wage rates.
    work_week = {"United States": 40, "Canada": 40, "Puerto Rico": 40, "United Kingdom": 39,
                 "Germany": 38, "France": 35, "Netherlands": 38, "Belgium": 38, "Norway": 37.5,
                 "Sweden": 40, "Japan": 40, "Australia": 38, "New Zealand": 40,
                 "India": 48, "Saudi Arabia": 48, "United Arab Emirates": 48, "Qatar": 48,
                 "Kuwait": 48}.get(country, 45)
    slots["W1Card_CwNumberShifts"] = "1"
    slots["W1Card_CwProductivityAdjustment"] = "0"
    slots["WCard(Indirects)"] = "est"
    slots["W1Card_CwStandardWorkWeek"] = text(work_week, 1)
    slots["W1Card_CwOvertime"] = "10" if tech_level == 1 else "20"
    slots["W1Card_CwOvertimeRatePercentStandard"] = "150" if country in (
        "United States", "Canada", "Puerto Rico") else "125"
    slots["W1Card_CwForemanWagePercentCraftRate"] = "115"
    slots["W1Card_CwHelperWageRate"] = text(money(wage_usd * 0.75 * per_usd))
    slots["W2Card_CwCraftCode"] = [c for c, _ in CRAFTS]
    slots["W2Card_CwCraftWageRate"] = [text(money(wage_usd * f * per_usd)) for _, f in CRAFTS]

    # Location index: cost of each range relative to the base location of
    # each country base (labour cost per unit of work and material price).
    slots["X4 LOCCard_IxLocationDescription"] = [r[0] for r in INDEX_RANGES]
    slots["X4 LOCCard_IxLocationFromCodeOfAccount"] = [r[1] for r in INDEX_RANGES]
    slots["X4 LOCCard_IxLocationToCodeOfAccount"] = [r[2] for r in INDEX_RANGES]
    slots["X4 LOCCard_IxBaseLocationIndex"] = ["100.0"] * len(INDEX_RANGES)
    for base in BASES:
        base_loc = locations[BASE_CODE[base]]
        labour = (wage_usd / productivity) / (base_loc[8] / base_loc[7])
        material = price_level / base_loc[9]
        slots[f"X4 LOCCard_IxConstructionLocationIndex_{base}"] = [
            text(100.0 * (share * labour + (1 - share) * material), 1)
            for _, _, _, share in INDEX_RANGES]
    return slots


def database():
    locations = by_code()
    assert len(locations) == len(LOCATIONS), "ZEL codes must be unique"
    for loc in LOCATIONS:
        assert loc[0] == loc[0].upper(), loc[0]
        assert loc[4] in (50, 60)
    symbols = {SENTINEL: 0}
    symbols.update({loc[0]: loc[1] for loc in LOCATIONS})
    objects = {"###___Location Symbols": symbols}
    for loc in sorted(LOCATIONS, key=lambda l: l[1]):
        objects[f"$$$___Country Data - {loc[1]}"] = country_data(loc, locations)
    for prefix, rules in RULE_SETS.items():
        objects[f"###___RelocSet_{prefix}ToRules"] = rules
    rental = {}
    for level, items in RENTAL_ITEMS.items():
        rental[f"ERCard_ErRentalEquipmentNumber_{level}"] = [n for n, _ in items]
        rental[f"ERCard_ErRentalItemDescription_{level}"] = [d for _, d in items]
    objects["###___ERCard_ConstructionTechnologyLevel"] = rental
    return {"objects": objects}


def render(value, indent=0):
    """JSON with one slot per line and each list or value-with-units on one line,
    so that a diff of the file shows which slots changed."""
    if isinstance(value, dict) and not ("value" in value and "units" in value):
        pad = " " * (indent + 2)
        items = [f"{pad}{json.dumps(k)}: {render(v, indent + 2)}" for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    return json.dumps(value, ensure_ascii=True)


def location_table():
    rows = ["| Location | ZEL code | Country | Currency | Mains | Wire sizes | Pressure vessel code |",
            "|---|---|---|---|---|---|---|"]
    for loc in LOCATIONS:
        name, code, country, currency, freq, vessel = loc[:6]
        wires = "AWG / kcmil" if is_gauge(code) else "mm2"
        rows.append(f"| {name} | {code} | {country} | {currency} ({CURRENCIES[currency][0]}) | "
                    f"{freq} Hz | {wires} | {vessel} |")
    return "\n".join(rows)


def main():
    if sys.argv[1:] == ["--table"]:
        print(location_table())
        return 0
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "relocdb.json")
    with open(out, "w", encoding="ascii") as f:
        f.write(render(database()) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
