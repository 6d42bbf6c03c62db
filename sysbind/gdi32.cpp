#include "sysbind/gdi32.h"

namespace sysbind {

constinit Library gdi32{L"gdi32.dll"};
constinit Library msimg32{L"msimg32.dll"};

constinit Export<decltype(&::CreateCompatibleDC)> CreateCompatibleDC{gdi32, "CreateCompatibleDC"};
constinit BoolExport<decltype(&::DeleteDC)> DeleteDC{gdi32, "DeleteDC"};
constinit Export<decltype(&::GetDeviceCaps)> GetDeviceCaps{gdi32, "GetDeviceCaps"};
constinit Export<decltype(&::SelectObject)> SelectObject{gdi32, "SelectObject"};
constinit Export<decltype(&::SetBkColor)> SetBkColor{gdi32, "SetBkColor"};
constinit Export<decltype(&::SetBkMode)> SetBkMode{gdi32, "SetBkMode"};
constinit Export<decltype(&::SetTextColor)> SetTextColor{gdi32, "SetTextColor"};
constinit BoolExport<decltype(&::SetBrushOrgEx)> SetBrushOrgEx{gdi32, "SetBrushOrgEx"};
constinit Export<decltype(&::SetStretchBltMode)> SetStretchBltMode{gdi32, "SetStretchBltMode"};
constinit Export<decltype(&::ExcludeClipRect)> ExcludeClipRect{gdi32, "ExcludeClipRect"};
constinit BoolExport<decltype(&::GdiFlush)> GdiFlush{gdi32, "GdiFlush"};

constinit Export<decltype(&::CreateBitmap)> CreateBitmap{gdi32, "CreateBitmap"};
constinit Export<decltype(&::CreateDIBSection)> CreateDIBSection{gdi32, "CreateDIBSection"};
constinit Export<decltype(&::GetDIBits)> GetDIBits{gdi32, "GetDIBits"};
constinit Export<decltype(&::SetDIBits)> SetDIBits{gdi32, "SetDIBits"};
constinit Export<decltype(&::CreateBrushIndirect)> CreateBrushIndirect{gdi32, "CreateBrushIndirect"};
constinit Export<decltype(&::ExtCreatePen)> ExtCreatePen{gdi32, "ExtCreatePen"};
constinit Export<decltype(&::GetObjectW)> GetObject{gdi32, "GetObjectW"};
constinit BoolExport<decltype(&::DeleteObject)> DeleteObject{gdi32, "DeleteObject"};

constinit Export<decltype(&::CreateFontIndirectW)> CreateFontIndirect{gdi32, "CreateFontIndirectW"};
constinit BoolExport<decltype(&::GetTextExtentPoint32W)> GetTextExtentPoint32{gdi32, "GetTextExtentPoint32W"};
constinit BoolExport<decltype(&::GetTextMetricsW)> GetTextMetrics{gdi32, "GetTextMetricsW"};

constinit BoolExport<decltype(&::Rectangle)> Rectangle{gdi32, "Rectangle"};
constinit BoolExport<decltype(&::Ellipse)> Ellipse{gdi32, "Ellipse"};
constinit BoolExport<decltype(&::RoundRect)> RoundRect{gdi32, "RoundRect"};
constinit BoolExport<decltype(&::MoveToEx)> MoveToEx{gdi32, "MoveToEx"};
constinit BoolExport<decltype(&::LineTo)> LineTo{gdi32, "LineTo"};
constinit BoolExport<decltype(&::BitBlt)> BitBlt{gdi32, "BitBlt"};
constinit BoolExport<decltype(&::StretchBlt)> StretchBlt{gdi32, "StretchBlt"};
constinit Export<decltype(&::CreateRectRgn)> CreateRectRgn{gdi32, "CreateRectRgn"};
constinit Export<decltype(&::CombineRgn)> CombineRgn{gdi32, "CombineRgn"};
constinit BoolExport<decltype(&::FillRgn)> FillRgn{gdi32, "FillRgn"};

constinit Export<decltype(&::CloseEnhMetaFile)> CloseEnhMetaFile{gdi32, "CloseEnhMetaFile"};
constinit BoolExport<decltype(&::DeleteEnhMetaFile)> DeleteEnhMetaFile{gdi32, "DeleteEnhMetaFile"};
constinit Export<decltype(&::GetEnhMetaFileHeader)> GetEnhMetaFileHeader{gdi32, "GetEnhMetaFileHeader"};
constinit BoolExport<decltype(&::PlayEnhMetaFile)> PlayEnhMetaFile{gdi32, "PlayEnhMetaFile"};

constinit BoolExport<decltype(&::AlphaBlend)> AlphaBlend{msimg32, "AlphaBlend"};
constinit BoolExport<decltype(&::TransparentBlt)> TransparentBlt{msimg32, "TransparentBlt"};
constinit BoolExport<decltype(&::GradientFill)> GradientFill{msimg32, "GradientFill"};

}  // namespace sysbind
