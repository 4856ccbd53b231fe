// Calibration tables: a calibrator turns tables stored in a package file into
// curves for later interpolation. Its definition names a two-dimensional table
// (a cell for every pair of a P axis point and a T axis point) and either a
// one-dimensional table (results over a T axis) or a second two-dimensional
// table:
//
//   CALIBRATOR{ tablePID='boiler'; tableTID='flow'; tableLocation='calib';
//               matrIsLinear=true; } c1;
//
// The package comes from the host (vVariableValueSourcer::GetPacket with
// tableLocation). Loading reads the table objects (names: the prefix and a
// suffix such as "_mA.2d") into a temporary storage and builds one curve per
// row (a P point, over the T axis), per column (a T point, over the P axis)
// and for the one-dimensional table.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/vObject.h"
#include "QolnLib/data/GraphArray.h"
#include "QolnLib/services/Dfile.h"
#include "QolnLib/services/vTypes.h"
#include "platform/rtl/AnsiString.h"

class FPACK;
class StructTXTReader;
class vVariableValueSourcer;

// The table values a preparation asks for; -1.0 stands for a value that is
// not there.
class HQCALIBRVALUERETURNER {
public:
  static constexpr double kNoValue = -1.0;
  // Table kinds of GetCellValue.
  static constexpr int kMainTable = 0;
  static constexpr int kCorrectionTable = 1;
  static constexpr int kSecondTable = 2;

  virtual ~HQCALIBRVALUERETURNER() = default;
  virtual double GetTValue(double index) = 0;
  virtual double GetPValue(double index) = 0;
  virtual double GetCellValue(int kind, double pIndex, double tIndex) = 0;
  virtual double GetColumnResult(double index) = 0;
  virtual double GetColumnArgument(double index) = 0;
};

using CalibrationCurve = GraphArray<double, double>;

// The prepared form of one two-dimensional table.
class HQCALIBRATORMATRIX {
public:
  static constexpr int kSlots = 256;

  class XYZP : public FOBJECT {
  public:
    double x = 0, y = 0, z = 0, p = 0;
    ~XYZP() override = default;
  };

  // One curve per P index with at least two cell values.
  std::array<std::unique_ptr<CalibrationCurve>, kSlots> rows;
  int32_t rowCount = 0;
  int32_t columnCount = 0;
  int32_t pointCount = 0;
  int32_t kind = HQCALIBRVALUERETURNER::kMainTable;
  // Prepared with at least one P point.
  bool valid = false;
  // One curve per T index with at least two cell values.
  std::array<std::unique_ptr<CalibrationCurve>, kSlots> columns;
  double axis[kSlots] = {};
  // The values of the curve being built; after preparation the P axis values.
  double values[kSlots] = {};
  std::unique_ptr<FOBJLIST<XYZP>> points;

  void ForceCalcMethod(CALCULATIONMETHOD method);
  // Not valid, no curves, no points.
  void Free();
};

class HQCALIBRATOR : public HQCALIBRVALUERETURNER {
public:
  // The fixed buffers of the axis and one-dimensional objects; a bigger
  // object is refused.
  static constexpr int kAxisBytes = 400;

  // One table object as loaded: its bytes (zero-filled to the buffer's size),
  // how many of them the object held and the value type stored with it.
  struct TableBody {
    TMEM bytes;
    int32_t stored = 0;
    ZVAR::vTYPES type = ZVAR::DEFAULTTYPE;
    bool loaded = false;
  };

  // The loaded tables, alive while one load runs.
  struct TempStorage {
    // Point counts of 0 to 255.
    uint8_t TN = 0;
    uint8_t PN = 0;
    uint8_t TN1 = 0;
    TableBody tAxis;
    TableBody pAxis;
    TableBody mainTable;
    TableBody correction;
    TableBody secondTable;
    TableBody axis1d;
    TableBody result1d;
    // Not zero: untyped cells of the two-dimensional tables are 4 bytes wide.
    uint8_t wideCells = 0;
  };

  struct ColumnRecord {
    std::unique_ptr<CalibrationCurve> curve;
    double axis[HQCALIBRATORMATRIX::kSlots] = {};
    double values[HQCALIBRATORMATRIX::kSlots] = {};
    int32_t pointCount = 0;
    bool valid = false;  // a curve was built
    bool prepared = false;
  };

  AnsiString name;
  AnsiString info;
  AnsiString operation;  // kept, not interpreted
  ColumnRecord column;
  HQCALIBRATORMATRIX mainMatrix;
  HQCALIBRATORMATRIX correctionMatrix;
  HQCALIBRATORMATRIX secondMatrix;
  int32_t TN = 0;
  int32_t PN = 0;
  int32_t TN1 = 0;
  std::unique_ptr<TempStorage> storage;
  AnsiString tablePID;
  AnsiString tableTID;
  AnsiString tableLocation;
  vVariableValueSourcer* source = nullptr;  // not owned

  HQCALIBRATOR() = default;
  HQCALIBRATOR(const HQCALIBRATOR&) = delete;
  HQCALIBRATOR& operator=(const HQCALIBRATOR&) = delete;
  ~HQCALIBRATOR() override = default;

  // Takes the definition's texts; with a source, loads the tables from the
  // package it gives for tableLocation and applies the linear flags. True
  // without a source; false when the source has no package or the load fails.
  bool Define(StructTXTReader& object, vVariableValueSourcer* valueSource);
  // Loads and prepares the tables of the two prefixes from the package's
  // current pocket. False when an object is bigger than its buffer or cannot
  // be read, and when the prepared tables are not usable: with a
  // two-dimensional table its matrix must be valid and the column or the
  // second matrix too; without one, the column.
  bool LoadTableFrom(FPACK& pack, const AnsiString& pid, const AnsiString& tid);
  void PrepareMatrix(HQCALIBRVALUERETURNER& returner, HQCALIBRATORMATRIX& matrix, bool inverted);
  void PrepareColumn(HQCALIBRVALUERETURNER& returner);

  // The values of the loaded tables. Axis, result and cell buffers hold
  // little-endian numbers of the value type stored with their object (any
  // integer or floating type, 16.16 fixed point). Untyped bodies hold 32-bit
  // integers when the width flag is set and 16-bit ones otherwise; untyped
  // correction cells are always 16-bit. Cell (p, t) is element p x TN + t:
  // the P rows one after another. Elements past what the object held, and
  // indexes outside the table, give -1.0; a stored -1 reads as -1.0 too.
  double GetTValue(double index) override;
  double GetPValue(double index) override;
  double GetCellValue(int kind, double pIndex, double tIndex) override;
  double GetColumnResult(double index) override;
  double GetColumnArgument(double index) override;

private:
  bool ReadTables(FPACK& pack, const AnsiString& pid, const AnsiString& tid);
  // The value at index of an axis or one-dimensional buffer of count points.
  double AxisValue(TableBody TempStorage::*body, uint8_t TempStorage::*count, double index) const;
  void ResetPrepared();
};
