 object Form1: TForm1
  Left = 10
  Caption = 'Hi'#39'x'
  Items.Strings = (
    'a'
    'b')
  object Btn: TButton
    Data = {
      0A0B}
  end
end
