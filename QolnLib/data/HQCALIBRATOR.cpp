/*
 * Loads calibration tables from a package and turns them into curves. Define takes the object's
 * texts, finds the package and calls LoadTableFrom, which clears the earlier curves, reads the raw
 * bodies into a temporary storage and prepares matrices and column from it. The preparation asks
 * for its numbers through HQCALIBRVALUERETURNER, which HQCALIBRATOR itself answers from that
 * storage. The storage is dropped when the load ends: curves and counts stay, while the value
 * getters then give kNoValue.
 */
#include "QolnLib/data/HQCALIBRATOR.h"

#include <algorithm>

#include "QolnLib/data/Fpacket.h"
#include "QolnLib/data/PackBodyLayout.h"
#include "QolnLib/services/OBJEQU_HOLDER.h"
#include "QolnLib/services/StructTXTReader.h"
#include "QolnLib/services/Vformat.h"
#include "QolnLib/services/vVariableValueSourcer.h"

using ZVAR::vTYPES;

namespace {

constexpr int kSlots = HQCALIBRATORMATRIX::kSlots;

bool Exists(FPACK& pack, const AnsiString& name) {
  const ONEOBJECTDESCRIPTOR* d = pack.GetObjectRecByName(name);
  return d && !d->IsDeleted();
}

// A point count: the object's value as a number, cut, its low 8 bits.
uint8_t ReadCount(FPACK& pack, const AnsiString& name) {
  return uint8_t(uint64_t(CutToInt64(atoN(pack.GetStringValue(name).AsAnsiString()))) & 0xFF);
}

// How untyped bodies are laid out, by the width flag.
vTYPES UntypedCells(const HQCALIBRATOR::TempStorage& s) { return s.wideCells ? ZVAR::INT32 : ZVAR::INT16; }

// The element type of a body: its own number type, else the untyped layout.
vTYPES ElementType(const HQCALIBRATOR::TableBody& body, vTYPES untyped) {
  return IsNumberType(body.type) ? body.type : untyped;
}

// Reads the whole object into body, a zero-filled buffer of capacity bytes
// (for elements >= 0: that many elements of the object's width). A missing
// object leaves the buffer zeroed and is no failure; a bigger one is refused.
bool ReadBody(FPACK& pack, const AnsiString& name, HQCALIBRATOR::TableBody& body, int64_t elements, vTYPES untyped) {
  const ONEOBJECTDESCRIPTOR* d = pack.GetObjectRecByName(name);
  const bool present = d && !d->IsDeleted();
  body.type = present ? vTYPES(d->valueType) : ZVAR::DEFAULTTYPE;
  const int64_t capacity =
      elements < 0 ? HQCALIBRATOR::kAxisBytes : elements * BodyLayoutSize(ElementType(body, untyped));
  body.bytes.Set(capacity, 0);
  if (!present) return true;
  const int64_t stored = d->unpackedSize;
  if (stored > capacity || (capacity > 0 && !body.bytes.data)) return false;
  if (stored > 0 && !pack.GetObjectA(name, body.bytes.data, capacity)) return false;
  // The real size is kept because the buffer may be larger: Element tests against it, so zero
  // filler past the object's end reads as no value, not as 0. With a width of 2 and 10 stored
  // bytes, index 4 is the last one read.
  body.stored = int32_t(stored);
  body.loaded = true;
  return true;
}

// A table index from the preparation's real-valued one; -1 outside 0..limit-1.
int64_t IndexOf(double index, int64_t limit) {
  // The negated test also turns NaN away; 2.7 gives 2, and a limit of 0 refuses every index.
  if (!(index >= 0) || index >= double(limit)) return -1;
  return int64_t(index);
}

double Element(const HQCALIBRATOR::TableBody& body, int64_t index, vTYPES untyped) {
  if (!body.loaded || index < 0) return HQCALIBRVALUERETURNER::kNoValue;
  const vTYPES type = ElementType(body, untyped);
  const int64_t width = BodyLayoutSize(type);
  if ((index + 1) * width > body.stored) return HQCALIBRVALUERETURNER::kNoValue;
  return double(GetTypedNumber(type, reinterpret_cast<const uint8_t*>(body.bytes.data) + index * width));
}

std::unique_ptr<CalibrationCurve> MakeCurve(const double* xs, const double* ys, int n) {
  auto curve = std::make_unique<CalibrationCurve>();
  // The constructor gave preset 0, so the calibration preset is set here; the calculation method
  // stays 0, as Init leaves it alone.
  curve->curveInfo.Init(kCalibrationCurve);
  curve->Fill(xs, ys, n);
  return curve;
}

}  // namespace

// ---- matrices ----

void HQCALIBRATORMATRIX::ForceCalcMethod(CALCULATIONMETHOD method) {
  for (auto* slots : {&rows, &columns})
    for (std::unique_ptr<CalibrationCurve>& curve : *slots)
      if (curve) curve->curveInfo.calculationMethod = method;
}

// Leaves kind, axis and values as they are: LoadTableFrom sets kind before PrepareMatrix calls
// this, and PrepareMatrix zeroes the two arrays itself.
void HQCALIBRATORMATRIX::Free() {
  valid = false;
  for (std::unique_ptr<CalibrationCurve>& curve : rows) curve.reset();
  for (std::unique_ptr<CalibrationCurve>& curve : columns) curve.reset();
  points.reset();
  rowCount = columnCount = pointCount = 0;
}

// ---- definition and loading ----

bool HQCALIBRATOR::Define(StructTXTReader& object, vVariableValueSourcer* valueSource) {
  OBJEQU_HOLDER& h = object.holder;
  source = valueSource;
  name = object.name;
  tablePID = h.GetValue("tablePID");
  tableTID = h.GetValue("tableTID");
  info = h.GetValue("info");
  tableLocation = h.GetValue("tableLocation");
  operation = h.GetValue("operation");
  // Without a source the texts alone are taken and the answer is true, with no table loaded.
  if (!source) return true;
  FPACK* pack = source->GetPacket(tableLocation);
  if (!pack) return false;
  const bool loaded = LoadTableFrom(*pack, tablePID, tableTID);
  // The linear settings come after the load, since loading replaces the curve objects and with
  // them their method. matrIsLinear reaches the main matrix alone.
  if (h.GetAsBoolE("columnIsLinear,false") && column.curve)
    column.curve->curveInfo.calculationMethod = kLinearCalculation;
  if (h.GetAsBoolE("matrIsLinear,false")) mainMatrix.ForceCalcMethod(kLinearCalculation);
  return loaded;
}

void HQCALIBRATOR::ResetPrepared() {
  // Every load rebuilds all of it: nothing of an earlier table may pass for
  // part of this one.
  mainMatrix.Free();
  correctionMatrix.Free();
  secondMatrix.Free();
  column.curve.reset();
  column.pointCount = 0;
  column.valid = column.prepared = false;
  TN = PN = TN1 = 0;
}

bool HQCALIBRATOR::ReadTables(FPACK& pack, const AnsiString& pid, const AnsiString& tid) {
  TempStorage& s = *storage;
  const bool twoD = !pid.IsEmpty();
  if (twoD) {
    s.TN = ReadCount(pack, pid + "_TN.2d");
    s.PN = ReadCount(pack, pid + "_PN.2d");
    s.wideCells = ReadCount(pack, pid + "_cf.2d");
  }
  // When the 1d count exists, its width flag replaces the 2d one. The untyped layout is worked out
  // after both, so the later flag rules the untyped axes and tables of the whole load, the
  // correction excepted.
  if (Exists(pack, tid + "_TN.1d")) {
    s.TN1 = ReadCount(pack, tid + "_TN.1d");
    s.wideCells = ReadCount(pack, tid + "_cf.1d");
  }
  const vTYPES untyped = UntypedCells(s);
  if (twoD && !(ReadBody(pack, pid + "_tA.2d", s.tAxis, -1, untyped) &&
                ReadBody(pack, pid + "_pA.2d", s.pAxis, -1, untyped)))
    return false;
  // One cell per pair of T and P index: TN 12 and PN 10 give 120 elements, the most a table body
  // may hold.
  const int64_t cells = int64_t(s.TN) * s.PN;
  // A second table under tid takes the place of the 1d axis and result, which are then not read.
  // Missing 1d bodies do not fail the read.
  if (Exists(pack, tid + "_mA.2d")) {
    if (cells != 0 && !ReadBody(pack, tid + "_mA.2d", s.secondTable, cells, untyped)) return false;
  } else if (!(ReadBody(pack, tid + "_tA.1d", s.axis1d, -1, untyped) &&
               ReadBody(pack, tid + "_tR.1d", s.result1d, -1, untyped))) {
    return false;
  }
  if (twoD) {
    if (!ReadBody(pack, pid + "_mA.2d", s.mainTable, cells, untyped)) return false;
    // The correction's untyped cells are INT16 whatever the width flag says; GetCellValue must
    // read them with the same type.
    if (Exists(pack, pid + "_cC.2d") && !ReadBody(pack, pid + "_cC.2d", s.correction, cells, ZVAR::INT16))
      return false;
  }
  return true;
}

// Preparation has to run while storage is alive, as its getters read from it. After a failed read
// nothing is prepared, so the object is left without curves instead of with those of the earlier
// table.
bool HQCALIBRATOR::LoadTableFrom(FPACK& pack, const AnsiString& pid, const AnsiString& tid) {
  ResetPrepared();
  storage = std::make_unique<TempStorage>();
  const bool read = ReadTables(pack, pid, tid);
  const bool twoD = !pid.IsEmpty();
  if (read) {
    if (twoD) {
      TN = storage->TN;
      PN = storage->PN;
      TN1 = storage->TN1;
      mainMatrix.kind = kMainTable;
      correctionMatrix.kind = kCorrectionTable;
      secondMatrix.kind = kSecondTable;
      // The second matrix goes first because its validity decides the main one's direction: when
      // it is valid, the main curves also run from cell value to axis value.
      if (storage->secondTable.loaded) PrepareMatrix(*this, secondMatrix, true);
      PrepareMatrix(*this, mainMatrix, secondMatrix.valid);
      if (storage->correction.loaded) PrepareMatrix(*this, correctionMatrix, false);
    }
    TN1 = storage->TN1;
    PrepareColumn(*this);
  }
  storage.reset();
  if (!read) return false;
  // With a pid a load needs the main matrix plus either the column or the second matrix; without
  // one, the column alone decides.
  return twoD ? mainMatrix.valid && (column.valid || secondMatrix.valid) : column.valid;
}

// ---- preparation ----

void HQCALIBRATOR::PrepareMatrix(HQCALIBRVALUERETURNER& returner, HQCALIBRATORMATRIX& matrix, bool inverted) {
  std::fill(std::begin(matrix.axis), std::end(matrix.axis), 0.0);
  std::fill(std::begin(matrix.values), std::end(matrix.values), 0.0);
  matrix.Free();
  matrix.points = std::make_unique<FOBJLIST<HQCALIBRATORMATRIX::XYZP>>();

  // One curve per outer index over the inner indexes that hold a cell value.
  const auto build = [&](int outerCount, int innerCount, bool rows) {
    // Slots fill without gaps: an outer index with fewer than two points takes none, so if row 1
    // gives no curve, row 2's lands in slot 1.
    auto& slots = rows ? matrix.rows : matrix.columns;
    int32_t& built = rows ? matrix.rowCount : matrix.columnCount;
    for (int outer = 0; outer < outerCount; ++outer) {
      matrix.pointCount = 0;
      for (int inner = 0; inner < innerCount; ++inner) {
        const int p = rows ? outer : inner;
        const int t = rows ? inner : outer;
        const double v = returner.GetCellValue(matrix.kind, p, t);
        if (v == kNoValue || matrix.pointCount >= kSlots) continue;
        matrix.axis[matrix.pointCount] = rows ? returner.GetTValue(t) : returner.GetPValue(p);
        matrix.values[matrix.pointCount] = v;
        ++matrix.pointCount;
      }
      if (matrix.pointCount > 1 && built < kSlots) {
        // Inverted curves have the cell values as X. Both arrays are scratch that the next outer
        // index overwrites, which works because Fill copies the points.
        const double* xs = inverted ? matrix.values : matrix.axis;
        const double* ys = inverted ? matrix.axis : matrix.values;
        slots[size_t(built)] = MakeCurve(xs, ys, matrix.pointCount);
        ++built;
      }
    }
  };
  build(PN, TN, true);
  build(TN, PN, false);

  // With the curves built, values is reused for the P axis and pointCount becomes its length, at
  // most kSlots. A PN of 0 leaves the matrix invalid, which for the main matrix makes a load with
  // a pid fail.
  matrix.pointCount = 0;
  for (int p = 0; p < PN; ++p) {
    if (matrix.pointCount < kSlots) matrix.values[matrix.pointCount++] = returner.GetPValue(p);
    matrix.valid = true;
  }
}

void HQCALIBRATOR::PrepareColumn(HQCALIBRVALUERETURNER& returner) {
  if (TN1 == 0) return;
  column.pointCount = 0;
  column.valid = false;
  for (int i = 0; i < TN1; ++i) {
    const double argument = returner.GetColumnArgument(i);
    if (argument == kNoValue || column.pointCount >= kSlots) continue;
    column.values[column.pointCount] = returner.GetColumnResult(i);
    column.axis[column.pointCount] = argument;
    ++column.pointCount;
  }
  // A curve needs two points. With fewer, valid stays false while prepared still turns true, so
  // prepared tells that the column was worked through, not that it has a curve.
  if (column.pointCount > 1) {
    column.curve = MakeCurve(column.axis, column.values, column.pointCount);
    column.pointCount = 0;
    column.valid = true;
  }
  column.prepared = true;
}

// ---- the loaded values ----

double HQCALIBRATOR::AxisValue(TableBody TempStorage::*body, uint8_t TempStorage::*count, double index) const {
  // The member pointers pick a body and the count that limits it, so the axis and column getters
  // share one range check. Outside a load there is no storage to read.
  if (!storage) return kNoValue;
  return Element((*storage).*body, IndexOf(index, (*storage).*count), UntypedCells(*storage));
}

double HQCALIBRATOR::GetTValue(double index) { return AxisValue(&TempStorage::tAxis, &TempStorage::TN, index); }

double HQCALIBRATOR::GetPValue(double index) { return AxisValue(&TempStorage::pAxis, &TempStorage::PN, index); }

double HQCALIBRATOR::GetCellValue(int kind, double pIndex, double tIndex) {
  if (!storage) return kNoValue;
  const int64_t p = IndexOf(pIndex, storage->PN);
  const int64_t t = IndexOf(tIndex, storage->TN);
  if (p < 0 || t < 0) return kNoValue;
  // Cells lie P index by P index, TN to each: with TN 12, p 2 and t 3 give cell 27.
  const int64_t cell = p * storage->TN + t;
  const vTYPES untyped = UntypedCells(*storage);
  switch (kind) {
    case kMainTable: return Element(storage->mainTable, cell, untyped);
    case kCorrectionTable: return Element(storage->correction, cell, ZVAR::INT16);
    case kSecondTable: return Element(storage->secondTable, cell, untyped);
    default: return kNoValue;
  }
}

double HQCALIBRATOR::GetColumnResult(double index) {
  return AxisValue(&TempStorage::result1d, &TempStorage::TN1, index);
}

double HQCALIBRATOR::GetColumnArgument(double index) {
  return AxisValue(&TempStorage::axis1d, &TempStorage::TN1, index);
}
