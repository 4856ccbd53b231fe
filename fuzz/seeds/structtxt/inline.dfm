ainherited F: TF
  inline G: TG
    Text = 'a' +
      'b'
  end
end
